// An import run over many areas (KAVOBAT -I *): the names on file are read
// once and every index page at most once, and the duplicate test answers as
// LOCATEFILE does, for names on file before the run and names it entered.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bbslists/import_files_bbs.h"
#include "bbslists/locate_file.h"
#include "database/record_io.h"
#include "storage/io_counters.h"
#include "storage/kit_constants.h"
#include "tests/bbslists/session_fixture.h"
#include "tests/support/db_checker.h"
#include "tests/support/storage_support.h"

namespace bbslists {
namespace {

using testing_support::Board;
using testing_support::BoardSession;
namespace db = database;

// 7919 and 100000 have no common factor, so different numbers below 100000 give different names: 1
// becomes F07919.ZIP and 13 becomes F02947.ZIP. The names jump about, so neighbours in the index
// are not entered one after the other.
std::string name_of(int i) {
  char b[16];
  std::snprintf(b, sizeof b, "F%05d.ZIP", (i * 7919) % 100000);
  return b;
}

// Imports the named areas one at a time in the order of `keys`, which decides who gets a name that
// lies in several of them.
void import_each_area(BoardSession& bs, const std::vector<std::string>& keys) {
  // Must outlive the loop: what the areas share is held for the time this object lives.
  const ImportRun run(bs.session());
  for (const std::string& key : keys) {
    db::AREADATATYPE area;
    // DIRCOUNT is the last valid index, not a count, hence the <=. The key and the record number
    // of an area stand at the same index of their two arrays.
    for (std::int32_t a = 0; a <= bs.areas().DIRCOUNT; ++a) {
      if (bs.areas().KEY2AREAARRAY[static_cast<std::size_t>(a)] != key) continue;
      db::get_record(bs.session().db.areas, bs.areas().AREAARRAY[static_cast<std::size_t>(a)], area);
      IMPORTFILESBBS(bs.session(), area.AREAKEY, &area);
    }
  }
}

// Files that differ only in the packer's extension are the same to the import. B's OLD.ARJ and
// UP.LZH meet OLD.ZIP and UP.ZIP from before the run; C's NEW.LZH meets NEW.ZIP, which B entered
// moments earlier. B must therefore come before C.
TEST(ImportRun, DuplicatesOfNamesOnFileAndOfNamesEnteredInTheRunAreRefused) {
  Board b;
  for (const char* key : {"A", "B", "C"}) b.add_area(key);
  b.add_file({.name = "OLD.ZIP", .area = "A"});
  b.add_file({.name = "UP.ZIP"});  // an upload
  b.put_disk_file(b.area_dir("B"), "OLD.ARJ", 10);
  b.put_disk_file(b.area_dir("B"), "NEW.ZIP", 10);
  b.put_disk_file(b.area_dir("B"), "UP.LZH", 10);
  b.put_disk_file(b.area_dir("C"), "NEW.LZH", 10);
  b.put_disk_file(b.area_dir("C"), "OTHER.ZIP", 10);
  // NEW.LZH is listed with a description, which must not get it past the duplicate test.
  testing_support::write_file(b.area_dir("C") + "/Files.BBS", "NEW.LZH      Listed\r\nOTHER.ZIP    Listed too\r\n");
  b.close();
  {
    BoardSession bs(b);
    import_each_area(bs, {"B", "C"});
    b.close();
  }
  EXPECT_EQ(testing_support::check_database(b.dir()), std::vector<std::string>{});
  EXPECT_EQ(testing_support::index_keys(b.path("KAVOFLB.IDX"), 12, false), std::vector<std::string>{"NEW.ZIP"});
  EXPECT_EQ(testing_support::index_keys(b.path("KAVOFLC.IDX"), 12, false), std::vector<std::string>{"OTHER.ZIP"});
}

TEST(ImportRun, EveryIndexPageIsReadAtMostOnce) {
  Board b;
  const std::vector<std::string> keys = {"A", "B", "C", "D"};
  for (const std::string& key : keys) b.add_area(key);
  // Even numbers go to A and odd ones to B; the 600 after them are split between C and D in the
  // same way, on disk only.
  for (int i = 0; i < 4000; ++i) b.add_file({.name = name_of(i), .area = keys[static_cast<std::size_t>(i % 2)]});
  for (int i = 4000; i < 4600; ++i) {
    const std::string& key = keys[static_cast<std::size_t>(2 + i % 2)];
    b.put_disk_file(b.area_dir(key), name_of(i), 10);
  }
  b.close();
  std::uint64_t pages = 0;
  for (const auto& e : std::filesystem::directory_iterator(b.dir())) {
    const std::string file = e.path().filename().string();
    if (!file.ends_with(".IDX")) continue;
    // The record length of an index follows from its key length, so an index with another length
    // needs a case here. One record of each file is its header and no page, hence the - 1.
    const int key_length = file == "KAVOArea.IDX" ? 2 : file == "KAVODate.IDX" ? 5 : 12;
    pages += std::filesystem::file_size(e.path()) / storage::index_record_length(key_length) - 1;
  }
  BoardSession bs(b);
  // Taken after the session is open, so only reads made by the import count.
  const storage::IoCounters before = storage::io_counters();
  import_each_area(bs, keys);
  EXPECT_LE(storage::io_counters().page_reads - before.page_reads, pages);
  b.close();
  EXPECT_EQ(testing_support::check_database(b.dir()), std::vector<std::string>{});
  // All 600 new files must be entered, or few page reads would prove nothing.
  EXPECT_EQ(testing_support::index_keys(b.path("KAVOFLC.IDX"), 12, false).size() +
                testing_support::index_keys(b.path("KAVOFLD.IDX"), 12, false).size(),
            600u);
}

}  // namespace
}  // namespace bbslists
