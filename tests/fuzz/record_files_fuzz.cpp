// libFuzzer target: the record files of a small board, one of them replaced
// by bytes of any kind, read as the readers of the database read them: the
// area table from KAVOArea.IDX and KAVOArea.DAT, every area's file list,
// every file record with its description chain, the list writers' cache of
// both files, and each file's free chain. A damaged file may end in the
// fatal report; otherwise every text stays within its field and every
// chain within its file.
//
// Input: byte 0 chooses the file (mod 3: KAVOFile.DAT, KAVODesc.DAT,
// KAVOArea.DAT); the rest is its image.

#include <cstdint>
#include <string>

#include "bbslists/file_list.h"
#include "bbslists/session.h"
#include "database/area_table.h"
#include "database/db_files.h"
#include "database/description_chain.h"
#include "database/group_commit.h"
#include "database/record_io.h"
#include "platform/clock/clock_object.h"
#include "storage/data_file.h"
#include "storage/result.h"
#include "tests/fuzz/fuzz_board.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

namespace db = database;
using fuzz::check;
using testing_support::Board;

struct World {
  Board board;
  fuzz::BoardImage image;
  World() : image((fuzz::fill_board(board), board.dir())) {}
};

void check_file(const db::FILEDATATYPE& f) {
  check(f.FILENAM.size() <= 12 && f.SIZE.size() <= 7 && f.UPLOADEDBY.size() <= 35, "a file field beyond its size");
  for (const std::string& k : f.AREAKEY) check(k.size() <= 2, "an area key beyond 2 characters");
}

void check_listed(const bbslists::ListedFile& f) {
  check(f.FILENAM().size() <= 12 && f.SIZE().size() <= 7 && f.UPLOADEDBY().size() <= 35,
        "a listed field beyond its size");
  f.each_description_line([](std::string_view d, bool) {
    check(d.size() <= db::kDescTextMax, "a listed description beyond 50 characters");
  });
}

void read_everything(Board& b) {
  db::RecordFiles& rf = b.db();
  db::AreaTable areas;
  db::LOADDIRLIST(areas, rf.areas, b.dir());
  check(areas.DIRCOUNT < 201 && areas.XREFAREACOUNT < 201, "an area list beyond its 201 entries");

  platform::FakeClock clock{{1994, 6, 20, 0, 10, 0, 0, 0}};
  db::GroupCommit commit{clock};
  bbslists::Session s{b.dir(), b.config(), rf, areas, commit};
  bbslists::FileList list;
  for (std::int32_t i = 0; i <= areas.DIRCOUNT; ++i) {
    bbslists::LOADAREAFILES(s, bbslists::AreaKind::download, i, list);
    check(list.area.AREAKEY.size() <= 2 && list.area.DESCR.size() <= 30, "an area field beyond its size");
    bbslists::for_each_listed(s, list, check_listed);
  }

  const std::int32_t desc_records = storage::FILELEN(rf.descs);
  db::FILEDATATYPE f;
  for (std::int32_t r = 1; r < storage::FILELEN(rf.files); ++r) {
    db::get_record(rf.files, r, f);
    check_file(f);
    const auto chain = db::description_chain(rf.descs, f.DESCRECNUM);
    check(chain.size() <= static_cast<std::size_t>(desc_records), "a chain walked more than FILELEN steps");
    for (std::int32_t d : chain) check(d >= 1 && d < desc_records, "a chain outside its file");
    const auto texts = db::description_texts(rf.descs, f.DESCRECNUM);
    check(texts.size() == chain.size(), "texts and chain differ");
    for (const std::string& t : texts) check(t.size() <= db::kDescTextMax, "a description beyond 50 characters");
  }

  // The same lists from the cache of a run of list writers.
  bbslists::ListCache cache;
  s.cache = &cache;
  for (std::int32_t i = 0; i <= areas.DIRCOUNT; ++i) {
    bbslists::LOADAREAFILES(s, bbslists::AreaKind::download, i, list);
    bbslists::for_each_listed(s, list, [&](const bbslists::ListedFile& f) {
      check_listed(f);
      std::size_t lines = 0;
      f.each_description_line([&](std::string_view, bool) { ++lines; });
      check(lines <= static_cast<std::size_t>(desc_records), "a cached chain walked more than FILELEN steps");
    });
  }

  for (storage::DATAFILE* file : {&rf.files, &rf.descs, &rf.areas}) {
    check(db::free_records(*file).size() <= static_cast<std::size_t>(storage::FILELEN(*file)),
          "a free chain beyond its file");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  fuzz::throw_on_errors();
  static World w;
  Board& b = w.board;
  w.image.restore();
  static const std::string_view kNames[] = {db::kFileDat, db::kDescDat, db::kAreaDat};
  fuzz::put_file(b.path(std::string(kNames[data[0] % 3])),
                 std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  storage::OK = true;
  storage::TASTATUS = 0;
  b.db().access = storage::Access::read_only;  // as the doors open them: nothing is written back
  try {
    b.reopen();
  } catch (const fuzz::Fatal&) {
    b.db().close();  // an empty file, or one of another record length
    return 0;
  }
  try {
    read_everything(b);
  } catch (const fuzz::Fatal&) {
    // A record number out of its file: the report, which is the point.
  }
  b.close();
  return 0;
}
