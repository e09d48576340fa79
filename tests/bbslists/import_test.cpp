// The FILES.BBS import on boards from the board builder.

#include "bbslists/import_files_bbs.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "bbslists/locate_file.h"
#include "database/dateunit.h"
#include "database/record_io.h"
#include "platform/clock/clock.h"
#include "platform/fs/dos_stamp.h"
#include "platform/fs/fs_ops.h"
#include "tests/bbslists/session_fixture.h"
#include "tests/support/db_checker.h"
#include "tests/support/run_program.h"
#include "tests/support/storage_support.h"

namespace bbslists {
namespace {

using testing_support::Board;
using testing_support::BoardSession;
using testing_support::check_database;
using testing_support::file_lines;
using testing_support::read_file;
using testing_support::write_file;
namespace db = database;
namespace stdfs = std::filesystem;
using Lines = std::vector<std::string>;

// Every description line of a file, in chain order.
Lines description_of(Board& b, std::int32_t r) {
  // Walks the chain by hand, so that the link from each description record back to its file is
  // checked as well. -1 ends the chain; a file without a description gives no lines.
  db::FILEDATATYPE f;
  db::get_record(b.db().files, r, f);
  Lines out;
  db::DESCDATATYPE d;
  for (std::int32_t at = f.DESCRECNUM; at != -1; at = d.NEXTDESCRECNUM) {
    db::get_record(b.db().descs, at, d);
    EXPECT_EQ(d.FILEINFORECNUM, r);
    out.push_back(d.DESCR);
  }
  return out;
}

// The file record of a name, found through the system's own lookup.
std::int32_t record_of(BoardSession& bs, const std::string& name) {
  // 0 stands for a name that is not on file.
  Located at;
  return LOCATEFILE(bs.session(), LocateScope::everywhere, name, at) ? at.record : 0;
}

// The defaults suit the name indexes. The date index needs a length of 5 and duplicates allowed,
// since several files can have the same date.
std::vector<std::string> keys_of(const Board& b, const std::string& index, int key_length = 12, bool dups = false) {
  return testing_support::index_keys(b.path(index), key_length, dups);
}

class ImportTest : public ::testing::Test {
 protected:
  void import(const std::string& scope = "*") {
    BoardSession bs(b);
    IMPORTFILESBBS(bs.session(), scope);
    b.close();
    EXPECT_EQ(check_database(b.dir()), Lines{});
  }
  std::string list(const std::string& key) { return b.area_dir(key) + "/Files.BBS"; }
  // Declared before the board, so the date is fixed before the board is built and until after it
  // is gone.
  platform::ScopedFixedClock today{{2026, 12, 20, 0, 10, 0, 0, 0}};
  Board b;
};

// Covers a file from its list entry and directory entry through to the record, the description and
// the indexes, and then the same import a second time.
TEST_F(ImportTest, ListedFilesGetTheirDescriptionsTheRestTheFixedOne) {
  b.add_area("A", 10, 3);
  b.close();
  const std::string long_desc =
      "A very fine game of skill and chance for the whole family, with sound blaster support and more.";
  write_file(list("A"),
             "GAME.ZIP     " + long_desc + "\r\n"
             "                       <Uploaded by: Joe Caller>\r\n"
             "MISSING.ZIP  Gone to a floppy long ago\r\n"
             "\r\n"
             "game.arj     The same game, packed otherwise\r\n"
             "BIG.EXE      Eight digits of size\r\n");
  // This stamp gives the DATEKEY expected below, and the 3 passed to add_area gives the
  // BACKUPGROUP.
  b.put_disk_file(b.area_dir("A"), "GAME.ZIP", 1000, 1994, 6, 15);
  b.put_disk_file(b.area_dir("A"), "game.arj", 900);
  b.put_disk_file(b.area_dir("A"), "BIG.EXE", 12345678);
  b.put_disk_file(b.area_dir("A"), "EXTRA.TXT", 10);
  import();
  BoardSession bs(b);
  std::int32_t game = record_of(bs, "GAME.ZIP");
  ASSERT_GT(game, 0);
  db::FILEDATATYPE f;
  db::get_record(b.db().files, game, f);
  EXPECT_EQ(f.FILENAM, "GAME.ZIP");
  EXPECT_EQ(f.AREAKEY[0], "A");
  EXPECT_EQ(f.BACKUPGROUP, 3);
  EXPECT_EQ(f.DATEKEY, db::PACKEDDATE(1994, 6, 15));
  EXPECT_EQ(f.SIZE, "1000");
  EXPECT_EQ(description_of(b, game),
            (Lines{"A very fine game of skill and chance for the ", "whole family, with sound blaster support and ",
                   "more."}));
  db::get_record(b.db().files, record_of(bs, "BIG.EXE"), f);
  // Of the eight digits of 12345678 the record has the first seven.
  EXPECT_EQ(f.SIZE, "1234567");
  EXPECT_EQ(description_of(b, record_of(bs, "EXTRA.TXT")), Lines{"Description Not Available"});
  // GAME.ARJ is GAME.ZIP to the import: only the first one is entered.
  EXPECT_EQ(keys_of(b, "KAVOFLA.IDX"), (Lines{"BIG.EXE", "EXTRA.TXT", "GAME.ZIP"}));
  EXPECT_EQ(keys_of(b, "KAVONBak.IDX"), (Lines{"BIG.EXE", "EXTRA.TXT", "GAME.ZIP"}));
  EXPECT_EQ(keys_of(b, "KAVODate.IDX", 5, true).size(), 3u);
  // The line is kept as it stood, both blanks included. game.arj is not here: it was refused as a
  // duplicate, but it is on disk.
  EXPECT_EQ(file_lines(b.area_dir("A") + "/OffLine.BBS"), Lines{"MISSING.ZIP  Gone to a floppy long ago"});
  b.close();
  // Run twice: nothing more, and the same offline list.
  const std::string offline = read_file(b.area_dir("A") + "/OffLine.BBS");
  const std::string files = read_file(b.path("KAVOFile.DAT"));
  import();
  // Compared byte by byte: with all names already on file, the second run may not change a single
  // record.
  EXPECT_EQ(read_file(b.path("KAVOFile.DAT")), files);
  EXPECT_EQ(read_file(b.area_dir("A") + "/OffLine.BBS"), offline);
}

// Lists and their backups lie in the area directories beside the files:
// a .BAK or .BBS name is never a file of the board, listed or not.
TEST_F(ImportTest, BackupAndListFilesInAnAreaAddNoRecord) {
  b.add_area("A");
  b.close();
  write_file(list("A"), "GAME.ZIP     A game\r\nOLD.BAK      A listed backup\r\n");
  // Listed and unlisted, in upper and lower case, so neither an entry in the list nor the case of
  // the name can let one in.
  for (const char* name : {"GAME.ZIP", "OLD.BAK", "FILES.BAK", "notes.bak", "OTHER.BBS"}) {
    b.put_disk_file(b.area_dir("A"), name, 10);
  }
  import();
  EXPECT_EQ(keys_of(b, "KAVOFLA.IDX"), Lines{"GAME.ZIP"});
  EXPECT_EQ(keys_of(b, "KAVONBak.IDX"), Lines{"GAME.ZIP"});
}

// The sysop puts links in download areas on purpose (a CD-ROM, a shared
// disk): the import takes them in as the files they point to.
TEST_F(ImportTest, LinksInADownloadAreaAreImportedAsTheirFiles) {
  b.add_area("A");
  b.close();
  // Lies outside the area, one level above the board's directory, so the import can reach it only
  // through the link.
  b.put_disk_file(b.dir() + "/..", "ONCD.ZIP", 4321);
  stdfs::create_symlink(b.dir() + "/../ONCD.ZIP", b.area_dir("A") + "/ONCD.ZIP");
  write_file(list("A"), "ONCD.ZIP     From the CD\r\n");
  import();
  EXPECT_EQ(keys_of(b, "KAVOFLA.IDX"), Lines{"ONCD.ZIP"});
  BoardSession bs(b);
  db::FILEDATATYPE f;
  db::get_record(b.db().files, record_of(bs, "ONCD.ZIP"), f);
  // 4321 is the size of the file pointed to; the link itself has another.
  EXPECT_EQ(f.SIZE, "4321");
  EXPECT_EQ(description_of(b, record_of(bs, "ONCD.ZIP")), Lines{"From the CD"});
  // The import must not put a copy in the link's place.
  EXPECT_TRUE(stdfs::is_symlink(b.area_dir("A") + "/ONCD.ZIP"));
}

TEST_F(ImportTest, ListNamesAreEnteredAsTheDirectoryReportsThem) {
  b.add_area("A");
  b.close();
  // A list from another system: lower-case names, its own entry, a wildcard,
  // a path that would leave the directory, a ^Z at the end.
  write_file(list("A"),
             "new.zip      lower case in the list\r\n"
             "files.bbs    the list itself\r\n"
             "*.ZIP        every zip\r\n"
             "..\\A\\NEW.ZIP  a way out\r\n"
             "\x1a"
             "AFTER.ZIP    never read\r\n");
  b.put_disk_file(b.area_dir("A"), "NEW.ZIP", 10);
  b.put_disk_file(b.area_dir("A"), "AFTER.ZIP", 10);
  import();
  EXPECT_EQ(keys_of(b, "KAVOFLA.IDX"), (Lines{"AFTER.ZIP", "NEW.ZIP"}));
  BoardSession bs(b);
  EXPECT_EQ(description_of(b, record_of(bs, "NEW.ZIP")), Lines{"lower case in the list"});
  // It is on disk and so gets a record, but its entry stands after the ^Z and gives it no text.
  EXPECT_EQ(description_of(b, record_of(bs, "AFTER.ZIP")), Lines{"Description Not Available"});
  // The wildcard is not matched against NEW.ZIP and the path is not followed, so both count as
  // missing. The list's own name is left out altogether.
  EXPECT_EQ(file_lines(b.area_dir("A") + "/OffLine.BBS"), (Lines{"*.ZIP        every zip", "..\\A\\NEW.ZIP  a way out"}));
}

// Both places have a list for A with different words for the same file, so the description tells
// which one was read.
TEST_F(ImportTest, AListInTheListsDirectoryWinsAndGetsItsOfflineListThere) {
  b.add_area("A");
  b.add_area("B");
  b.close();
  stdfs::create_directory(b.path("Lists"));
  write_file(b.path("Lists/FilesA.BBS"), "KEPT.ZIP     from the Lists copy\r\nLOST.ZIP     not on disk\r\n");
  write_file(list("A"), "KEPT.ZIP     from the area's own list\r\n");
  b.put_disk_file(b.area_dir("A"), "KEPT.ZIP", 10);
  // The same name in a second area: it stays with the first.
  b.put_disk_file(b.area_dir("B"), "KEPT.ZIP", 10);
  import();
  BoardSession bs(b);
  EXPECT_EQ(description_of(b, record_of(bs, "KEPT.ZIP")), Lines{"from the Lists copy"});
  // The offline list goes where the list came from, under a name with the area's key; the area's
  // own directory gets none.
  EXPECT_EQ(file_lines(b.path("Lists/OffLnA.BBS")), Lines{"LOST.ZIP     not on disk"});
  EXPECT_FALSE(stdfs::exists(b.area_dir("A") + "/OffLine.BBS"));
  EXPECT_EQ(keys_of(b, "KAVOFLB.IDX"), Lines{});
}

TEST_F(ImportTest, AStampThatIsNoDateGetsTodayOnDiskAndInTheRecord) {
  b.add_area("A");
  b.close();
  b.put_disk_file(b.area_dir("A"), "OLD.ZIP", 10, 1975, 1, 1);  // before 1980: no DOS date
  import();
  BoardSession bs(b);
  db::FILEDATATYPE f;
  db::get_record(b.db().files, record_of(bs, "OLD.ZIP"), f);
  EXPECT_EQ(f.DATEKEY, db::PACKEDDATE(2026, 12, 20));
  // The stamp is read back from the disk, because changing the record alone would leave the two
  // with different dates.
  platform::fs::StampFields st = platform::fs::unpack_stamp(platform::fs::get_stamp(b.area_dir("A") + "/OLD.ZIP").value());
  EXPECT_EQ((std::array<int, 3>{st.year, st.month, st.day}), (std::array<int, 3>{2026, 12, 20}));
}

// First an import given one area's record while B has a new file waiting, then one of all areas
// with B's directory gone.
TEST_F(ImportTest, OneChosenAreaOnlyAndAMissingDirectoryChangesNothing) {
  std::int32_t a = b.add_area("A");
  b.add_area("B");
  b.close();
  b.put_disk_file(b.area_dir("A"), "INA.ZIP", 10);
  b.put_disk_file(b.area_dir("B"), "INB.ZIP", 10);
  {
    BoardSession bs(b);
    db::AREADATATYPE area;
    db::get_record(b.db().areas, a, area);
    // INB.ZIP is on disk by now, so B's empty index shows that the given area limits the run.
    IMPORTFILESBBS(bs.session(), "A", &area);
    EXPECT_GE(bs.commits(), 1);  // committed at its end
  }
  b.close();
  EXPECT_EQ(keys_of(b, "KAVOFLA.IDX"), Lines{"INA.ZIP"});
  EXPECT_EQ(keys_of(b, "KAVOFLB.IDX"), Lines{});
  // The directory goes while the area's record stays. The import must pass over it, and import()
  // also checks that the database is still whole.
  stdfs::remove_all(b.area_dir("B"));
  import();
  EXPECT_EQ(keys_of(b, "KAVOFLB.IDX"), Lines{});
}

}  // namespace
}  // namespace bbslists
