// libFuzzer target: the transfer-log loaders UPLDNAME and DLCOUNTR, whole,
// on a small board whose BBS directory holds UpLoads.Log and DnLoads.Log of
// any bytes. Each run ends with exit code 0 and no in-work mark; only
// uploaders (at most 30 characters) and download counts change, no count by
// more than the log's lines.
//
// Input: two parts (fuzz_support.h): UpLoads.Log, DnLoads.Log.

#include <cstdint>
#include <filesystem>
#include <string>

#include "database/bbs_config.h"
#include "database/record_io.h"
#include "programs/loaders/transfer_log.h"
#include "storage/data_file.h"
#include "tests/fuzz/fuzz_board.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

namespace db = database;
using testing_support::Board;

struct World {
  Board board;
  fuzz::BoardImage image;
  testing_support::ScopedCwd cwd;  // the loaders find their database in the current directory
  World() : image((fuzz::fill_board(board), board.dir())), cwd(board.dir()) {
    fuzz::put_file(board.bbs_dir() + "/QuickCfg.DAT", std::string(db::kQuickCfgLength, '\0'));
  }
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
  const auto in = fuzz::parts(data, size, 2);
  fuzz::put_file(b.bbs_dir() + "/UpLoads.Log", in[0]);
  fuzz::put_file(b.bbs_dir() + "/DnLoads.Log", in[1]);
  const std::size_t lines = fuzz::text_lines(b.bbs_dir() + "/DnLoads.Log").size();
  const std::vector<db::FILEDATATYPE> before = fuzz::file_records(b);

  fuzz::check(loaders::run_loader(loaders::Log::uploads) == 0, "UPLDNAME failed");
  fuzz::check(loaders::run_loader(loaders::Log::downloads) == 0, "DLCOUNTR failed");

  const std::vector<db::FILEDATATYPE> after = fuzz::file_records(b);
  const std::int64_t added = total_downloads(after) - total_downloads(before);
  fuzz::check(added >= 0 && added <= static_cast<std::int64_t>(lines), "a count rose by more than the lines");
  fuzz::check(fuzz::same_but_counts(before, after, true), "the loaders changed more than counts and uploaders");
  for (const db::FILEDATATYPE& f : after) fuzz::check(f.UPLOADEDBY.size() <= 30, "an uploader beyond 30 characters");
  fuzz::check(!std::filesystem::exists(b.path("KAVO.RUN")), "the in-work mark stayed");
  return 0;
}
