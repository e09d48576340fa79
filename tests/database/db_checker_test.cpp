// The database checker itself: boards built correct pass, and one planted
// fault of each kind is found and named.

#include "tests/support/db_checker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "database/db_files.h"
#include "database/record_io.h"
#include "storage/index_file.h"
#include "storage/result.h"
#include "tests/support/board.h"

namespace database {
namespace {

using testing_support::Board;
using testing_support::check_database;
using testing_support::FileSpec;

// Download areas A and B (group 1), cross-references X and Y, an upload,
// a backed-up file, an off-line file.
void build(Board& b) {
  // The order of these additions matters: the planted faults below name records by number. The
  // files become records 1 to 6 in the order added, and the two lines of FOO.ZIP become
  // description records 1 and 2.
  b.add_area("A");
  b.add_area("B", 20, 1);
  b.add_xref_area("X");
  b.add_xref_area("Y");
  std::int16_t disk = b.add_backup_disk(1, 350000);
  b.add_file({.name = "FOO.ZIP", .area = "A", .xrefs = {"X", "Y"}, .description = {"line one", "line two"}});
  b.add_file({.name = "BAR.ARJ", .area = "B", .year = 1994, .month = 6, .day = 15});
  b.add_file({.name = "SAMEDAY.TXT", .area = "B", .year = 1994, .month = 6, .day = 15});
  // No area is given, which makes this file an upload; it is record 4.
  b.add_file({.name = "NEW.ZIP", .xrefs = {"X"}, .uploader = "Jane Caller"});
  b.add_file({.name = "SAFE.ZIP", .area = "A", .backup_disk = disk});
  b.add_file({.name = "GONE.ZIP", .area = "A", .online = 'N', .backup_disk = disk});
}

// Opens one index of the board by name, hands it to body and closes it again, so that a fault can
// be planted in the index alone while the data records stay as they were. The kind must be the one
// the index was made with. If the open fails, ASSERT_TRUE leaves this helper before body runs, but
// the calling test goes on.
template <class Body>
void with_index(Board& b, const std::string& name, IndexKind kind, Body body) {
  storage::INDEXFILE ix;
  open_index(ix, b.dir(), name, kind);
  ASSERT_TRUE(storage::OK) << name;
  body(ix);
  storage::CLOSEINDEX(ix);
}

TEST(DbChecker, ABoardBuiltRightPasses) {
  Board b;
  build(b);
  b.close();
  // The checker is given only the directory, so the board is closed first and the files are judged
  // as they stand on disk.
  std::vector<std::string> v = check_database(b.dir());
  EXPECT_TRUE(v.empty()) << ::testing::PrintToString(v);
}

// One fault: a label for the trace, the damage done to an open and correctly built board, and the
// text the checker must then report.
struct Plant {
  const char* what;
  std::function<void(Board&)> damage;
  const char* expected;  // a part of one reported line
};

TEST(DbChecker, EachPlantedFaultIsFoundAndNamed) {
  const Plant plants[] = {
      {"key missing from an area index",
       [](Board& b) {
         // FOO.ZIP is cross-referenced in X, so its record still calls for the key taken out here.
         with_index(b, "KAVOFLX.IDX", IndexKind::area_files, [](storage::INDEXFILE& ix) {
           std::int32_t r = 0;
           std::string k = "FOO.ZIP";
           storage::DELETEKEY(ix, r, k);
         });
       },
       "KAVOFLX.IDX: record 1: key \"FOO.ZIP\" missing"},
      {"stray key in the date index",
       [](Board& b) {
         // The board has six files, so record 99 belongs to none of them.
         with_index(b, std::string(kDateIdx), IndexKind::dates, [](storage::INDEXFILE& ix) {
           std::string k = "12345";
           storage::ADDKEY(ix, 99, k);
         });
       },
       "KAVODate.IDX: record 99: key \"12345\" not called for by any record"},
      {"upload listed as not backed up",
       [](Board& b) {
         // Key and record number both fit a real file; the entry is wrong only because an upload
         // does not belong in this index.
         with_index(b, std::string(kNotBackedIdx), IndexKind::not_backed, [](storage::INDEXFILE& ix) {
           std::string k = "NEW.ZIP";
           storage::ADDKEY(ix, 4, k);
         });
       },
       "KAVONBak.IDX: record 4: key \"NEW.ZIP\" not called for"},
      {"freed file still keyed",
       [](Board& b) { storage::DELETEREC(b.db().files, 2); },
       "KAVOFLB.IDX: record 2: key \"BAR.ARJ\" not called for"},
      {"description pointing at another file",
       [](Board& b) {
         // Record 2 is the second line of FOO.ZIP, file record 1. File 3 exists, so the owner is
         // wrong but not out of range.
         DESCDATATYPE d;
         get_record(b.db().descs, 2, d);
         d.FILEINFORECNUM = 3;
         put_record(b.db().descs, 2, d);
       },
       "KAVODesc.DAT: record 2: points back at 3, not at file record 1"},
      {"description chain running off the file",
       [](Board& b) {
         DESCDATATYPE d;
         get_record(b.db().descs, 2, d);
         // The link was the end of the chain; 500 lies far past the last description record.
         d.NEXTDESCRECNUM = 500;
         put_record(b.db().descs, 2, d);
       },
       "KAVOFile.DAT: record 1: description link 500 outside KAVODesc.DAT"},
      {"description line left behind by a freed file",
       [](Board& b) {
         // File 3 gives up its chain while the line stays in KAVODesc.DAT. That line is record 4,
         // after two for FOO.ZIP and one for BAR.ARJ.
         FILEDATATYPE f;
         get_record(b.db().files, 3, f);
         f.ONLINE = 'X';
         f.DESCRECNUM = -1;
         put_record(b.db().files, 3, f);
       },
       "KAVODesc.DAT: record 4: in no file's chain"},
      {"backed-up file missing from its disk",
       [](Board& b) {
         FILEDATATYPE f;
         get_record(b.db().files, 2, f);
         // Only the file's side of the link is written; the list on disk 1 does not gain BAR.ARJ.
         f.BACKUPDISK = 1;
         put_record(b.db().files, 2, f);
       },
       "KAVOFile.DAT: record 2: not listed on disk 1 of KAVOBk01.DAT"},
      {"area index of no area",
       [](Board& b) {
         storage::INDEXFILE ix;
         // A well-formed, empty index for a key that no area on the board has.
         make_index(ix, b.dir(), area_index_name("Q"), IndexKind::area_files);
         storage::CLOSEINDEX(ix);
       },
       "KAVOFLQ.IDX: record 0: index of no area"},
      {"missing index file",
       [](Board& b) { std::filesystem::remove(b.dir() + "/UpLFILE.IDX"); },
       "UpLFILE.IDX: record 0: index missing"},
      {"free chain that loops",
       [](Board& b) {
         // A freed record is put at the head of the free chain. Freeing record 1 again makes it
         // link to the old head, which is itself.
         storage::DELETEREC(b.db().descs, 1);
         storage::DELETEREC(b.db().descs, 1);
       },
       "KAVODesc.DAT: record 0: free chain loops at 1"},
  };
  for (const Plant& p : plants) {
    SCOPED_TRACE(p.what);
    // Each fault gets a board of its own, so that the damage of one cannot produce the report
    // expected of another.
    Board b;
    build(b);
    p.damage(b);
    b.close();
    std::vector<std::string> v = check_database(b.dir());
    bool found = false;
    // One fault may lead to several reports, so it is enough that some line contains the expected
    // part.
    for (const std::string& line : v) found = found || line.find(p.expected) != std::string::npos;
    EXPECT_TRUE(found) << ::testing::PrintToString(v);
  }
}

}  // namespace
}  // namespace database
