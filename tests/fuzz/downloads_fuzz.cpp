// libFuzzer target: download counting as KAVOBAT's -O and -F run it, on a
// small board: the bookmark LastDn.Log, the BBS's DnLoads.Log after it, then
// XferDn.Dat. Whatever the files hold, only download counts change, by no
// more than the lines that could name a file, the bookmark is the old one
// or the log's last line, and XferDn.Dat is gone.
//
// Input: three parts (fuzz_support.h): LastDn.Log, DnLoads.Log, XferDn.Dat.

#include <cstdint>
#include <filesystem>
#include <string>

#include "bbslists/download_count.h"
#include "database/area_table.h"
#include "database/group_commit.h"
#include "database/record_io.h"
#include "platform/clock/clock_object.h"
#include "storage/data_file.h"
#include "tests/fuzz/fuzz_board.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

namespace db = database;
using testing_support::Board;

struct World {
  Board board;
  fuzz::BoardImage image;
  World() : image((fuzz::fill_board(board), board.dir())) {}
};

std::int64_t total_downloads(const std::vector<db::FILEDATATYPE>& files) {
  std::int64_t n = 0;
  for (const db::FILEDATATYPE& f : files) n += f.NUMOFDL;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::throw_on_errors();
  static World w;
  Board& b = w.board;
  w.image.restore();
  const auto in = fuzz::parts(data, size, 3);
  fuzz::put_file(b.path("LastDn.Log"), in[0]);
  fuzz::put_file(b.bbs_dir() + "/DnLoads.Log", in[1]);
  fuzz::put_file(b.path("XferDn.Dat"), in[2]);
  const std::string old_bookmark = fuzz::get_file(b.path("LastDn.Log"));
  const std::vector<std::string> log = fuzz::text_lines(b.bbs_dir() + "/DnLoads.Log");
  const std::size_t xfer_lines = fuzz::text_lines(b.path("XferDn.Dat")).size();

  b.reopen();
  const std::vector<db::FILEDATATYPE> before = fuzz::file_records(b);
  {
    db::AreaTable areas;
    db::LOADDIRLIST(areas, b.db().areas, b.dir());
    platform::FakeClock clock{{1994, 6, 20, 0, 10, 0, 0, 0}};
    db::GroupCommit commit{clock};
    bbslists::Session s{b.dir(), b.config(), b.db(), areas, commit};
    bbslists::COUNTDNLOADS(s);
    bbslists::READXFERDN(s);
  }
  const std::vector<db::FILEDATATYPE> after = fuzz::file_records(b);
  b.close();

  const std::int64_t added = total_downloads(after) - total_downloads(before);
  fuzz::check(added >= 0 && added <= static_cast<std::int64_t>(log.size() + xfer_lines),
              "a count rose by more than the lines");
  fuzz::check(fuzz::same_but_counts(before, after, false), "counting changed more than counts");
  fuzz::check(!std::filesystem::exists(b.path("XferDn.Dat")), "XferDn.Dat stayed");
  const std::vector<std::string> bookmark = fuzz::text_lines(b.path("LastDn.Log"));
  const bool kept = fuzz::get_file(b.path("LastDn.Log")) == old_bookmark;
  fuzz::check(kept || (!log.empty() && bookmark.size() == 1 && bookmark[0] == log.back()),
              "the bookmark is neither the old one nor the last line");
  return 0;
}
