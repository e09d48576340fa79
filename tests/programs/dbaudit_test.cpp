// DbAudit run as a program on boards made by the board builder.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <cctype>
#include <functional>
#include <set>

#include "database/dateunit.h"
#include "database/db_files.h"
#include "database/record_io.h"
#include "storage/data_file.h"
#include "database/description_chain.h"
#include "tests/support/board.h"
#include "tests/support/crash_support.h"
#include "tests/support/db_checker.h"
#include "tests/support/run_program.h"
#include "tests/support/storage_support.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::Board;
using testing_support::check_database;
using testing_support::check_index_file;
using testing_support::file_lines;
using testing_support::read_file;
using testing_support::run_program;
namespace db = database;
namespace stdfs = std::filesystem;
using Lines = std::vector<std::string>;

// Runs the program on the board's directory with no extra environment or arguments. The tests
// close the board first, so the builder does not hold the files open while the program works on
// them.
testing_support::ProgramRun dbaudit(const Board& b) { return run_program(DBAUDIT_EXE, b.dir()); }

// The defaults suit the name indexes: keys of up to 12 characters, no duplicates. The date index
// has to be read with length 5 and duplicates allowed, since several files may share a date.
std::vector<std::string> keys_of(const Board& b, const std::string& index, int key_length = 12, bool dups = false) {
  return testing_support::index_keys(b.path(index), key_length, dups);
}

// Reads one file record as the program left it. The board has to be closed when this is called and
// is closed again on return, so another run of the program may follow directly.
db::FILEDATATYPE record(Board& b, std::int32_t r) {
  b.reopen();
  db::FILEDATATYPE f;
  db::get_record(b.db().files, r, f);
  b.close();
  return f;
}

// Holds the lines of the latest run only: the tests that run the program twice expect an empty log
// after a second run that had nothing to do.
Lines log_of(const Board& b) { return file_lines(b.path("DbAudit.Log")); }

// With no files on the board, the console still shows the order of the phases: area list, uploads,
// download areas, orphans. The log gets a line only for an action taken, so it stays empty.
TEST(DbAudit, EmptyBoardWritesOnlyTheHeadings) {
  Board b;
  std::int32_t a = b.add_area("A");
  b.close();
  auto run = dbaudit(b);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.lines(), (Lines{"Open LogFile", "Load Dir List", std::to_string(a) + "  A",
                                "Purge KAVO Db of Files Missing from Upload Dir",
                                "Purge KAVO Db of Files Missing from Dnload Dirs", "Working Directory " + b.area_dir("A"),
                                "Import Orphans into the KAVO Db", b.area_dir("A"),
                                "See DbAudit.Log for list of action taken"}));
  EXPECT_EQ(log_of(b), Lines{});
}

// An upload that is gone from the disk and has no backup is removed completely: its upload item,
// its cross-reference item, its record and both its description lines.
TEST(DbAudit, VanishedUploadLosesItsRecordsAndKeys) {
  Board b;
  b.add_xref_area("X");
  b.add_file({.name = "KEEP.ZIP"});
  // With on_disk false the builder makes the record, the keys and the description but no file,
  // which is the state the audit has to discover.
  std::int32_t gone = b.add_file({.name = "GONE.ZIP", .xrefs = {"X"}, .description = {"one", "two"}, .on_disk = false});
  b.close();
  auto run = dbaudit(b);
  EXPECT_EQ(run.exit_code, 0);
  // In the upload phase the console and the log carry this same text. In the download areas the
  // console line has no comma after the name while the log line does.
  const std::string line = "File GONE.ZIP, Dir " + b.upload_dir() + " deleted from database";
  EXPECT_EQ(log_of(b), Lines{line});
  EXPECT_NE(std::find(run.lines().begin(), run.lines().end(), line), run.lines().end());
  EXPECT_EQ(keys_of(b, "UpLFILE.IDX"), Lines{"KEEP.ZIP"});
  EXPECT_EQ(keys_of(b, "KAVOFLX.IDX"), Lines{});
  // The freed record must be the one the builder returned for GONE.ZIP, and the description file
  // must gain exactly the lines "one" and "two" on its free chain.
  std::vector<std::int32_t> free_files = testing_support::free_chain_of(b.path("KAVOFile.DAT"), 90);
  EXPECT_EQ(free_files, (std::vector<std::int32_t>{gone}));
  EXPECT_EQ(testing_support::free_chain_of(b.path("KAVODesc.DAT"), 59).size(), 2u);
  EXPECT_EQ(check_database(b.dir()), Lines{});
}

// A backup disk in the record decides between deletion and a change of status: the file can still
// be fetched from the backup, so its record and keys stay and ONLINE goes from Y to N.
TEST(DbAudit, VanishedBackedUpFileGoesOffLineOnceAndComesBack) {
  Board b;
  b.add_area("A");
  std::int16_t disk = b.add_backup_disk(1, 300000);
  std::int32_t r = b.add_file({.name = "SAVED.ZIP", .area = "A", .backup_disk = disk, .on_disk = false});
  b.close();
  dbaudit(b);
  const std::string line = "File SAVED.ZIP, Dir " + b.area_dir("A") + " Changed to OffLine Status";
  EXPECT_EQ(log_of(b), Lines{line});
  EXPECT_EQ(record(b, r).ONLINE, 'N');
  // The key must survive the change of status, or the off-line file could no longer be found in
  // its area.
  EXPECT_EQ(keys_of(b, "KAVOFLA.IDX"), Lines{"SAVED.ZIP"});
  EXPECT_EQ(check_database(b.dir()), Lines{});
  dbaudit(b);  // a second run changes nothing
  // A record that already says N is not reported again. Without that the same line would be logged
  // on each run while the file stays away.
  EXPECT_EQ(log_of(b), Lines{});
  EXPECT_EQ(record(b, r).ONLINE, 'N');
  // The file reappears: on line again.
  b.put_disk_file(b.area_dir("A"), "saved.zip", 10);
  // The file came back as saved.zip, so this run also has to match it to SAVED.ZIP without regard
  // to case.
  dbaudit(b);
  EXPECT_EQ(record(b, r).ONLINE, 'Y');
  // Going back on line is not logged, unlike going off line.
  EXPECT_EQ(log_of(b), Lines{});
}

// The removal has to follow the record's cross-references as well as its own area, or an item in X
// or Y would go on naming a freed record.
TEST(DbAudit, VanishedFileInTwoCrossReferencesLeavesEveryIndex) {
  Board b;
  b.add_area("A");
  b.add_xref_area("X");
  b.add_xref_area("Y");
  b.add_file({.name = "STAYS.ZIP", .area = "A", .xrefs = {"X"}});
  b.add_file({.name = "GONE.ZIP", .area = "A", .xrefs = {"X", "Y"}, .on_disk = false});
  b.close();
  auto run = dbaudit(b);
  const std::string dir = b.area_dir("A");
  EXPECT_NE(std::find(run.lines().begin(), run.lines().end(), "File GONE.ZIP Dir " + dir + " deleted from database"),
            run.lines().end());
  EXPECT_EQ(log_of(b), Lines{"File GONE.ZIP, Dir " + dir + " deleted from database"});
  EXPECT_EQ(keys_of(b, "KAVOFLA.IDX"), Lines{"STAYS.ZIP"});
  EXPECT_EQ(keys_of(b, "KAVOFLX.IDX"), Lines{"STAYS.ZIP"});
  // GONE.ZIP was the only file in Y, so that index ends empty, while A and X keep STAYS.ZIP.
  EXPECT_EQ(keys_of(b, "KAVOFLY.IDX"), Lines{});
  EXPECT_EQ(keys_of(b, "KAVONBak.IDX"), Lines{"STAYS.ZIP"});
  // Only the number of date keys is checked: of the two files' items one must remain.
  EXPECT_EQ(keys_of(b, "KAVODate.IDX", 5, true).size(), 1u);
  EXPECT_EQ(check_database(b.dir()), Lines{});
}

// Of the six files put into area B only new.zip qualifies: README has no extension, FILES.BBS and
// FILES.BAK are lists, OLD.ZIP shares a base name with a listed file, and the last name is too
// long for a DOS name.
TEST(DbAudit, OrphansAreEnteredButNotListsOrNamesWithoutExtension) {
  Board b;
  b.add_area("A");
  b.add_area("B", 10, 4);
  b.add_file({.name = "OLD.ARJ", .area = "A"});
  b.close();
  b.put_disk_file(b.area_dir("B"), "README", 10);
  b.put_disk_file(b.area_dir("B"), "FILES.BBS", 10);
  b.put_disk_file(b.area_dir("B"), "FILES.BAK", 10);
  // The leap day makes the date key check stricter, and the lower-case name shows that the entry
  // is stored in upper case.
  b.put_disk_file(b.area_dir("B"), "new.zip", 1234, 1996, 2, 29);
  b.put_disk_file(b.area_dir("B"), "OLD.ZIP", 10);  // OLD.* is in area A already
  b.put_disk_file(b.area_dir("B"), "a long name.zip", 10);
  auto run = dbaudit(b);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(log_of(b), Lines{"File NEW.ZIP, Dir " + b.area_dir("B") + " added to database"});
  EXPECT_EQ(keys_of(b, "KAVOFLB.IDX"), Lines{"NEW.ZIP"});
  EXPECT_EQ(keys_of(b, "KAVONBak.IDX"), (Lines{"NEW.ZIP", "OLD.ARJ"}));
  b.reopen();
  db::FILEDATATYPE f;
  // OLD.ARJ took record 1, so the new entry is record 2.
  db::get_record(b.db().files, 2, f);
  EXPECT_EQ(f.FILENAM, "NEW.ZIP");
  EXPECT_EQ(f.SIZE, "1234");
  EXPECT_EQ(f.AREAKEY[0], "B");
  EXPECT_EQ(f.DATEKEY, db::PACKEDDATE(1996, 2, 29));
  // A new entry has no backup disk yet, shown as -1; its backup group is the 4 that area B was
  // made with.
  EXPECT_EQ(f.BACKUPDISK, -1);
  EXPECT_EQ(f.BACKUPGROUP, 4);
  db::DESCDATATYPE d;
  db::get_record(b.db().descs, f.DESCRECNUM, d);
  EXPECT_EQ(d.DESCR, "Description Not Available");
  // The link between file and description runs both ways: the file record names its first line,
  // and that line names file record 2.
  EXPECT_EQ(d.FILEINFORECNUM, 2);
  b.close();
  EXPECT_EQ(check_database(b.dir()), Lines{});
  dbaudit(b);  // entered once only
  EXPECT_EQ(log_of(b), Lines{});
}

// A lookup that compared the names exactly would take both files for missing, delete their records
// and then enter the files again as orphans. The empty log rules that out.
TEST(DbAudit, FilesWhoseCaseDiffersFromTheRecordsAreFound) {
  Board b;
  b.add_area("A");
  // The builder must not write MIXED.ZIP itself, or the area would hold an exact match besides
  // Mixed.Zip.
  b.add_file({.name = "MIXED.ZIP", .area = "A", .on_disk = false});
  b.add_file({.name = "UPPER.ZIP"});
  b.close();
  b.put_disk_file(b.area_dir("A"), "Mixed.Zip", 10);
  stdfs::rename(b.upload_dir() + "/UPPER.ZIP", b.upload_dir() + "/upper.zip");
  dbaudit(b);
  EXPECT_EQ(log_of(b), Lines{});
  EXPECT_EQ(keys_of(b, "KAVOFLA.IDX"), Lines{"MIXED.ZIP"});
  EXPECT_EQ(keys_of(b, "UpLFILE.IDX"), Lines{"UPPER.ZIP"});
}

TEST(DbAudit, DosPathsInRecordsResolveThroughTheDriveMapping) {
  Board b;
  b.add_area("A");
  b.add_file({.name = "HERE.ZIP", .area = "A"});
  b.reopen();
  db::AREADATATYPE a;
  db::get_record(b.db().areas, 1, a);
  // The area's directory as a DOS board wrote it: drive letter, backslashes, upper case.
  std::string root = stdfs::path(b.dir()).parent_path();
  // With drive D mapped to the parent of the board's directory, D:\AREAS\A becomes AREAS/A below
  // that parent, the place where the builder put HERE.ZIP.
  a.PATH = "D:\\AREAS\\A";
  db::put_record(b.db().areas, 1, a);
  b.close();
  auto run = run_program(DBAUDIT_EXE, b.dir(), {{"KAVO_DRIVE_D", root}});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // An empty log shows that the mapping worked: an area whose directory is not found is logged as
  // skipped, and a missing file as deleted.
  EXPECT_EQ(log_of(b), Lines{});
  // The console shows the path as the record has it, not the translated one.
  EXPECT_NE(std::find(run.lines().begin(), run.lines().end(), "Working Directory D:\\AREAS\\A"), run.lines().end());
}

TEST(DbAudit, MissingConfiguration) {
  testing_support::TempDir dir;
  auto run = run_program(DBAUDIT_EXE, dir.path());
  EXPECT_EQ(run.exit_code, 78);
  EXPECT_EQ(run.out, "\n\n   KAVO.CFG not Found: " + dir.path() + "/KAVO.Cfg\n");
  // The program must stop before it creates a log, a mark or a report, so a start in the wrong
  // directory leaves nothing behind.
  EXPECT_TRUE(stdfs::is_empty(dir.path()));
}

TEST(DbAudit, MissingRecordFileIsTheFatalReportNamingIt) {
  Board b;
  b.close();
  stdfs::remove(b.path("KAVOArea.DAT"));
  auto run = dbaudit(b);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.line(0), "Turbo Access Error");
  EXPECT_NE(read_file(b.path("TACCESS.ERR")).find("File: KAVOArea.DAT\r\n"), std::string::npos);
  // The failure comes before the log is created, so a missing log here is the expected result.
  EXPECT_FALSE(stdfs::exists(b.path("DbAudit.Log")));
}

TEST(DbAudit, AnIndexItemThatCannotBeRemovedIsTheFatalReportNotALoop) {
  Board b;
  // Without keys the builder enters no upload items, so the index built by hand below is the one
  // source of what the walk sees. The records get the numbers 1, 2 and 3 in this order.
  for (const char* n : {"C.ZIP", "A.ZIP", "B.ZIP"}) b.add_file({.name = n, .on_disk = false, .keys = false});
  b.close();
  // One leaf holding C, A, B: a walk meets C first, a search for C cannot find it.
  std::string page(1601, '\0');
  // The first byte of the page is its number of items.
  page[0] = 3;
  const char* names[] = {"C.ZIP", "A.ZIP", "B.ZIP"};
  for (int i = 0; i < 3; ++i) {
    // Items start at byte 5 and take 21 bytes each, so the three begin at 5, 26 and 47.
    std::size_t at = 5 + 21 * static_cast<std::size_t>(i);
    // The low byte of the record number: C.ZIP is 1, A.ZIP 2 and B.ZIP 3, matching the order in
    // which the files were added.
    page[at] = static_cast<char>(i + 1);
    // The key is stored with its length in front: 5 for "C.ZIP", then the characters from the next
    // byte on.
    page[at + 8] = 5;
    page.replace(at + 9, 5, names[i]);
  }
  std::string header(1601, '\0');
  // The length 14 has to be given, because a string made from the bare literal would end at the
  // first zero byte.
  header.replace(0, 14, std::string("\xFF\xFF\xFF\xFF\0\0\0\0\x01\0\0\0\x41\x06", 14));
  testing_support::write_file(b.path("UpLFILE.IDX"), header + page);
  auto run = dbaudit(b);
  EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
  EXPECT_NE(run.out.find("100: Run TABuild"), std::string::npos);
  // The line for C.ZIP stands once and alone: the run ended at the removal that failed, instead of
  // starting the walk again and meeting C.ZIP for ever.
  EXPECT_EQ(log_of(b), Lines{"File C.ZIP, Dir " + b.upload_dir() + " deleted from database"});
}

// The area has no files, so the stop comes from opening the index itself and not from looking for
// some item in it.
TEST(DbAudit, MissingAreaIndexIsTheFatalReport) {
  Board b;
  b.add_area("A");
  b.close();
  stdfs::remove(b.path("KAVOFLA.IDX"));
  auto run = dbaudit(b);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.out.find("103: Run TABuild"), std::string::npos);
}

// Names are kept in code page 437 in the records, while the host may spell them in UTF-8 or in the
// raw bytes. Both spellings have to lead to the same record, or the file would count as missing
// and as an orphan at once.
TEST(DbAudit, CodePage437NamesAreSeenInEitherHostSpelling) {
  Board b;
  b.add_area("A");
  std::int32_t utf8 = b.add_file({.name = "K\x81P.ZIP", .area = "A", .on_disk = false});
  std::int32_t raw = b.add_file({.name = "\x82T\xC9.ARJ", .area = "A", .on_disk = false});
  b.close();
  b.put_disk_file(b.area_dir("A"), "k\xc3\xbcp.zip", 10);  // ü in UTF-8, as Linux tools write it
  b.put_disk_file(b.area_dir("A"), "\x82T\xC9.ARJ", 10);     // code page 437 bytes, as DOS writes them
  b.put_disk_file(b.area_dir("A"), "caf\xc3\xa9.zip", 10);   // an orphan: entered as CAF\x82.ZIP
  b.put_disk_file(b.area_dir("A"), "\xe2\x82\xac.zip", 10);  // the euro sign has no code page 437 byte
  auto run = dbaudit(b);
  ASSERT_EQ(run.exit_code, 0) << run.out;
  // Only the ASCII letters are raised: é keeps its byte 82 and does not become 90, the code page's
  // É. The euro name cannot be written in a record, so it is neither entered nor logged.
  EXPECT_EQ(log_of(b), Lines{"File CAF\x82.ZIP, Dir " + b.area_dir("A") + " added to database"});
  EXPECT_EQ(record(b, utf8).ONLINE, 'Y');
  EXPECT_EQ(record(b, raw).ONLINE, 'Y');
  // The keys stand in unsigned byte order, so the name starting with byte 82 comes after K; as
  // signed characters it would come first.
  EXPECT_EQ(keys_of(b, "KAVOFLA.IDX"), (Lines{"CAF\x82.ZIP", "K\x81P.ZIP", "\x82T\xC9.ARJ"}));
  EXPECT_EQ(check_database(b.dir()), Lines{});
}

// A removal touches the area index, the base name index and the date index. If one of the last two
// were found missing halfway, the file would be left partly removed, so the stop must come before
// the first change.
TEST(DbAudit, AMissingGlobalIndexInPhaseTwoIsTheFatalReportBeforeAnyRemoval) {
  for (const char* index : {"KAVONBak.IDX", "KAVODate.IDX"}) {
    Board b;
    b.add_area("A");
    std::int32_t r = b.add_file({.name = "GONE.ZIP", .area = "A", .on_disk = false});
    b.close();
    stdfs::remove(b.path(index));
    auto run = dbaudit(b);
    EXPECT_EQ(run.exit_code, 1) << index;
    EXPECT_NE(run.out.find("103: Run TABuild"), std::string::npos) << index;
    EXPECT_NE(read_file(b.path("TACCESS.ERR")).find(std::string("File: ") + index + "\r\n"), std::string::npos);
    EXPECT_EQ(log_of(b), Lines{}) << index;
    // Record, area item and log are all as before the run, which shows that the removal of
    // GONE.ZIP was not begun.
    EXPECT_EQ(record(b, r).ONLINE, 'Y') << index;
    EXPECT_EQ(keys_of(b, "KAVOFLA.IDX"), Lines{"GONE.ZIP"}) << index;
  }
}

// The upload phase goes by the items in the index, so an item left behind leads it to a record
// that is marked X. Record, description lines and item all have to go, or the lines would stay in
// use with no file owning them.
TEST(DbAudit, AnXUploadWithAStaleItemIsFreedWithItsDescription) {
  Board b;
  std::int32_t r = b.add_file({.name = "STALE.ZIP", .description = {"one", "two"}, .on_disk = false});
  b.reopen();
  db::FILEDATATYPE f;
  db::get_record(b.db().files, r, f);
  f.ONLINE = 'X';  // dropped, but its upload item stayed behind
  db::put_record(b.db().files, r, f);
  b.close();
  auto run = dbaudit(b);
  ASSERT_EQ(run.exit_code, 0) << run.out;
  EXPECT_EQ(log_of(b), Lines{"File STALE.ZIP, Dir " + b.upload_dir() + " deleted from database"});
  EXPECT_EQ(testing_support::free_chain_of(b.path("KAVOFile.DAT"), 90), (std::vector<std::int32_t>{r}));
  EXPECT_EQ(testing_support::free_chain_of(b.path("KAVODesc.DAT"), 59).size(), 2u);
  EXPECT_EQ(keys_of(b, "UpLFILE.IDX"), Lines{});
  EXPECT_EQ(check_database(b.dir()), Lines{});
}

// Area A is finished before B stops the run, so the removal of GONE.ZIP must hold although the run
// ended in an error.
TEST(DbAudit, AFatalStopInPhaseTwoLeavesSoundFreeChains) {
  Board b;
  b.add_area("A");
  b.add_area("B");
  std::int32_t gone = b.add_file({.name = "GONE.ZIP", .area = "A", .description = {"x", "y", "z"}, .on_disk = false});
  b.add_file({.name = "STAYS.ZIP", .area = "A"});
  b.close();
  stdfs::remove(b.path("KAVOFLB.IDX"));  // the walk of B ends in the fatal report
  auto run = dbaudit(b);
  ASSERT_EQ(run.exit_code, 1);
  // The removal before the stop reached the disk, headers included.
  Lines errors;
  // The same error list is handed to both chain checks, so the one comparison below covers both
  // files.
  EXPECT_EQ(testing_support::free_chain_of(b.path("KAVOFile.DAT"), 90, &errors), (std::vector<std::int32_t>{gone}));
  EXPECT_EQ(testing_support::free_chain_of(b.path("KAVODesc.DAT"), 59, &errors).size(), 3u);
  EXPECT_EQ(errors, Lines{});
  b.reopen();
  // The counts come from the file headers: STAYS.ZIP is the one file left. Of four description
  // lines three went with GONE.ZIP, and the fourth is the line the builder gives a file that names
  // none.
  EXPECT_EQ(storage::USEDRECS(b.db().files), 1);
  EXPECT_EQ(storage::USEDRECS(b.db().descs), 1);
  b.close();
}

// A base name is one file of the database: of FOO.ZIP and FOO.ARJ, both
// orphans, one is entered and the other is not.
TEST(DbAudit, OfTwoOrphansOfOneBaseNameOnlyOneIsEntered) {
  Board b;
  b.add_area("A");
  b.close();
  b.put_disk_file(b.area_dir("A"), "FOO.ZIP", 10);
  b.put_disk_file(b.area_dir("A"), "FOO.ARJ", 10);
  auto run = dbaudit(b);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // Which of the two is entered depends on the order in which the directory lists them, which is
  // not fixed. The test therefore takes the winner from the index and expects the log to name the
  // same one.
  const Lines keys = keys_of(b, "KAVOFLA.IDX");
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(log_of(b), Lines{"File " + keys[0] + ", Dir " + b.area_dir("A") + " added to database"});
  EXPECT_EQ(check_database(b.dir()), Lines{});
}

// The search for a base name may land on the next key that starts alike, here FOOBAR.ARJ for FOO.
// The whole base name has to be compared, or FOO.ZIP would be left out as already present.
TEST(DbAudit, AnOrphanBesideAListedNameThatMerelyStartsAlikeIsEntered) {
  Board b;
  b.add_area("A");
  b.add_file({.name = "FOOBAR.ARJ", .area = "A"});
  b.close();
  b.put_disk_file(b.area_dir("A"), "FOO.ZIP", 10);
  auto run = dbaudit(b);
  ASSERT_EQ(run.exit_code, 0);
  EXPECT_EQ(log_of(b), Lines{"File FOO.ZIP, Dir " + b.area_dir("A") + " added to database"});
}

TEST(DbAudit, PhaseTwoConsoleLinesDeletionAndProgress) {
  Board b;
  b.add_area("A");
  // Four-digit numbers keep key order and counting order the same: F1000 to F1149 are steps 1 to
  // 150, and ZGONE.ZIP sorts after them.
  for (int i = 0; i < 150; ++i) b.add_file({.name = "F" + std::to_string(1000 + i) + ".ZIP", .area = "A", .size = 1});
  b.add_file({.name = "ZGONE.ZIP", .area = "A", .on_disk = false});
  b.close();
  auto run = dbaudit(b);
  ASSERT_EQ(run.exit_code, 0);
  const Lines out = run.lines();
  // A line that is not found gives out.size(), a position past every real line. That is why the
  // last comparison below checks that the deletion was found; the two before it then hold for the
  // others too.
  auto at = [&](const std::string& line) { return std::find(out.begin(), out.end(), line) - out.begin(); };
  const auto working = at("Working Directory " + b.area_dir("A"));
  const auto progress = at("100 File records processed");
  const auto deleted = at("File ZGONE.ZIP Dir " + b.area_dir("A") + " deleted from database");
  EXPECT_LT(working, progress);
  EXPECT_LT(progress, deleted);  // ZGONE.ZIP is the walk's 151st step
  EXPECT_LT(deleted, static_cast<long>(out.size()));
  // The walk starts over after the removal; its steps count on, never a second 100.
  EXPECT_EQ(std::count(out.begin(), out.end(), "100 File records processed"), 1);
  EXPECT_EQ(log_of(b), Lines{"File ZGONE.ZIP, Dir " + b.area_dir("A") + " deleted from database"});
}

// The progress line comes at every 100th step of an area's walk, and at
// no other: 99 files say nothing, the 100th step says 100.
TEST(DbAudit, ProgressLinesAtEveryHundredthStepOnly) {
  const struct Case {
    // The number of files is also the number of steps, since each file is on the disk and no
    // removal makes the walk start over.
    int files;
    Lines progress;
  } cases[] = {
      {1, {}},
      {99, {}},
      {100, {"100 File records processed"}},
      {101, {"100 File records processed"}},
      {199, {"100 File records processed"}},
      {200, {"100 File records processed", "200 File records processed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.files);
    Board b;
    b.add_area("A");
    for (int i = 0; i < c.files; ++i) b.add_file({.name = "F" + std::to_string(1000 + i) + ".ZIP", .area = "A", .size = 1});
    b.close();
    auto run = dbaudit(b);
    ASSERT_EQ(run.exit_code, 0);
    Lines progress;
    for (const std::string& l : run.lines()) {
      // Every progress line is gathered, not just the expected ones, so an extra line such as one
      // at step 0 or at the end of the walk fails the test too.
      if (l.find("File records processed") != std::string::npos) progress.push_back(l);
    }
    EXPECT_EQ(progress, c.progress) << run.out;
  }
}

// A removal stopped by a kill at any write: no file record in use names a
// description line that is already free (the record goes first, its lines
// after it). Looked at as the kill left it, before any repair.
TEST(DbAudit, ARemovalKilledAtEveryWriteNeverLeavesAFileNamingFreedLines) {
  Board b;
  b.add_area("A");
  b.add_xref_area("X");
  b.add_file({.name = "KEEP.ZIP", .area = "A", .description = {"kept"}});
  // The two GONE files and UPGONE.ZIP cover removals in the download phase and in the upload
  // phase, with chains of two and three lines, so kills fall between the steps of both kinds.
  b.add_file({.name = "GONE1.ZIP", .area = "A", .xrefs = {"X"}, .description = {"a", "b", "c"}, .on_disk = false});
  b.add_file({.name = "GONE2.ZIP", .area = "A", .description = {"d", "e"}, .on_disk = false});
  b.add_file({.name = "UPGONE.ZIP", .description = {"f", "g"}, .on_disk = false});
  b.close();
  testing_support::Snapshot snap(stdfs::path(b.dir()).parent_path());
  int n = 1;
  for (;; ++n) {
    // Each kill has to start from the same untouched board; otherwise the removals done by the
    // previous stopped run would be missing and the later writes would not be reached.
    snap.restore();
    auto stopped = testing_support::run_stopped(DBAUDIT_EXE, b.dir(), {}, "signal=KILL:when=" + std::to_string(n));
    // The run got to its end, so it makes fewer than n writes and every kill point has been tried.
    if (stopped.exit_code == 0) break;
    ASSERT_EQ(stopped.exit_code, -1) << stopped.out << stopped.err;
    const std::vector<std::int32_t> chain = testing_support::free_chain_of(b.path("KAVODesc.DAT"), 59);
    const std::set<std::int32_t> free_lines(chain.begin(), chain.end());
    // Only the records and the description chains are read here. The indexes may be behind at this
    // point, as the run had no chance to finish them.
    b.reopen();
    for (std::int32_t r = 1; r < storage::FILELEN(b.db().files); ++r) {
      db::FILEDATATYPE f;
      db::get_record(b.db().files, r, f);
      // A freed or dropped record may still hold an old description number, which no longer means
      // anything.
      if (f.ONLINE != 'Y' && f.ONLINE != 'N') continue;
      for (std::int32_t d : db::description_chain(b.db().descs, f.DESCRECNUM)) {
        EXPECT_EQ(free_lines.count(d), 0u) << f.FILENAM << " names the free line " << d << ", kill at write " << n;
      }
    }
    b.close();
    // Bounds the loop in case the program never reaches a normal end.
    ASSERT_LT(n, 1000);
  }
  // Guards against a test that passes because hardly any kill took place.
  EXPECT_GT(n, 10);
}

TEST(DbAudit, AfterAnUncleanStopTheIndexesAreRebuiltFirst) {
  Board b;
  b.add_area("A");
  // A run killed between a file's record and its keys left it unknown to the indexes.
  b.add_file({.name = "HALF.ZIP", .area = "A", .keys = false});
  b.add_file({.name = "UP.ZIP", .description = {"kept upload"}});
  b.close();
  // The mark left by an unfinished run is what sets off the rebuild; the builder's board has none
  // of its own.
  testing_support::write_file(b.path("KAVO.RUN"), "DbAudit started 2026-12-20 03:00:00\r\n");
  auto run = dbaudit(b);
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_EQ(run.line(0), "Database not closed cleanly: rebuilding indexes");
  EXPECT_EQ(run.line(1), "Make Directory Keys");
  EXPECT_NE(std::find(run.lines().begin(), run.lines().end(), "Key construction complete"), run.lines().end());
  // Had the orphan phase run on the old indexes, it would have found HALF.ZIP on the disk but in
  // no index and made a second record for it.
  EXPECT_EQ(log_of(b), Lines{});  // HALF.ZIP is not entered a second time
  EXPECT_EQ(keys_of(b, "KAVOFLA.IDX"), Lines{"HALF.ZIP"});
  EXPECT_EQ(keys_of(b, "UpLFILE.IDX"), Lines{"UP.ZIP"});  // uploads keep their records
  // The mark goes once the run has ended well, so the next start trusts the indexes and begins
  // with the log at once.
  EXPECT_FALSE(stdfs::exists(b.path("KAVO.RUN")));
  EXPECT_EQ(check_database(b.dir()), Lines{});
  // A clean run leaves no mark and rebuilds nothing next time.
  EXPECT_EQ(dbaudit(b).line(0), "Open LogFile");
}

// A fatal stop counts as an unfinished run: the mark stays, naming the program, until a run that
// puts the indexes right takes it away.
TEST(DbAudit, AFatalReportLeavesTheMarkAndKeyBuildClearsIt) {
  Board b;
  b.add_area("A");
  b.close();
  stdfs::remove(b.path("KAVOFLA.IDX"));
  EXPECT_EQ(dbaudit(b).exit_code, 1);
  EXPECT_NE(read_file(b.path("KAVO.RUN")).find("DbAudit started "), std::string::npos);
  auto kb = run_program(KEYBUILD_EXE, b.dir());
  EXPECT_EQ(kb.exit_code, 0);
  EXPECT_EQ(kb.line(0), "Make Directory Keys");
  EXPECT_FALSE(stdfs::exists(b.path("KAVO.RUN")));
}

// Writes an item straight into an index, past the builder, so that it can disagree with the
// records. The board has to be closed, the kind has to be that of the named file, and closing the
// index puts the item on the disk before the program runs.
void add_item(Board& b, const char* index, db::IndexKind kind, std::string key, std::int32_t ref) {
  storage::INDEXFILE ix;
  db::open_index(ix, b.dir(), index, kind);
  storage::ADDKEY(ix, ref, key);
  storage::CLOSEINDEX(ix);
}

// Items that do not match their records: a damaged index, which must stop
// the run before anything is removed.
TEST(DbAudit, AnItemThatDoesNotMatchItsRecordIsTheFatalReport) {
  struct Case {
    // Names the case in failure messages; `index` below is the file the error report has to name.
    const char* what;
    const char* index;
    // Called on a closed board with the record numbers of AFILE.ZIP in area A and BFILE.ZIP in
    // area B, and must leave the board closed again.
    std::function<void(Board&, std::int32_t a_file, std::int32_t b_file)> damage;
  } cases[] = {
      {"an item naming another area's file", "KAVOFLA.IDX",
       [](Board& b, std::int32_t, std::int32_t other) { add_item(b, "KAVOFLA.IDX", db::IndexKind::area_files, "BFILE.ZIP", other); }},
      {"an item under the wrong name", "KAVOFLA.IDX",
       [](Board& b, std::int32_t mine, std::int32_t) { add_item(b, "KAVOFLA.IDX", db::IndexKind::area_files, "AAAAA.ZIP", mine); }},
      {"an item naming a freed record", "KAVOFLA.IDX",
       [](Board& b, std::int32_t, std::int32_t) {
         b.reopen();
         // The file is entered with its items and then only its record is freed, so its item in
         // area A's index is left naming a record on the free chain.
         std::int32_t freed = b.add_file({.name = "FREED.ZIP", .area = "A", .on_disk = false});
         storage::DELETEREC(b.db().files, freed);
         b.close();
       }},
      {"an item beyond the record file", "UpLFILE.IDX",
       [](Board& b, std::int32_t, std::int32_t) { add_item(b, "UpLFILE.IDX", db::IndexKind::uploads, "FAR.ZIP", 999); }},
  };
  for (const Case& c : cases) {
    Board b;
    b.add_area("A");
    b.add_area("B");
    std::int32_t mine = b.add_file({.name = "AFILE.ZIP", .area = "A"});
    std::int32_t other = b.add_file({.name = "BFILE.ZIP", .area = "B"});
    b.close();
    c.damage(b, mine, other);
    auto run = dbaudit(b);
    EXPECT_EQ(run.exit_code, 1) << c.what;
    EXPECT_NE(run.out.find("100: Run TABuild"), std::string::npos) << c.what;
    EXPECT_NE(read_file(b.path("TACCESS.ERR")).find(std::string("File: ") + c.index + "\r\n"), std::string::npos)
        << c.what;
    // No log line and both records still on line: the mismatch was noticed before the program
    // acted on either file.
    EXPECT_EQ(log_of(b), Lines{}) << c.what;
    EXPECT_EQ(record(b, mine).ONLINE, 'Y') << c.what;
    EXPECT_EQ(record(b, other).ONLINE, 'Y') << c.what;
  }
}

// A directory that cannot be found may be a disk that is not mounted, so its files must not be
// taken for deleted. The run goes on with the next area and still removes GONE.ZIP from B.
TEST(DbAudit, AnAreaWhoseDirectoryIsMissingIsLeftAlone) {
  Board b;
  b.add_area("A");
  b.add_area("B");
  std::int32_t r = b.add_file({.name = "THERE.ZIP", .area = "A"});
  b.add_file({.name = "GONE.ZIP", .area = "B", .on_disk = false});
  b.close();
  stdfs::rename(b.area_dir("A"), b.area_dir("A") + ".unmounted");
  auto run = dbaudit(b);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string skip = "Area Dir Not Found " + b.area_dir("A") + ", area skipped";
  EXPECT_EQ(log_of(b), (Lines{skip, "File GONE.ZIP, Dir " + b.area_dir("B") + " deleted from database"}));
  const Lines out = run.lines();
  auto at = std::find(out.begin(), out.end(), "Working Directory " + b.area_dir("A"));
  ASSERT_NE(at, out.end());
  // The message has to follow the area's heading directly, with no file of that area treated in
  // between. The check above makes sure there is a heading to step on from.
  EXPECT_EQ(*(at + 1), skip);
  EXPECT_EQ(record(b, r).ONLINE, 'Y');
  EXPECT_EQ(keys_of(b, "KAVOFLA.IDX"), Lines{"THERE.ZIP"});
  // An area directory that exists but is empty: its files are gone.
  stdfs::create_directory(b.area_dir("A"));
  dbaudit(b);
  EXPECT_EQ(log_of(b), Lines{"File THERE.ZIP, Dir " + b.area_dir("A") + " deleted from database"});
}

// A removal changes the index that is being walked, so the walk has to find its place again each
// time. Neighbouring removals are where a file could be passed over or handled twice.
TEST(DbAudit, ManyRemovalsInOneAreaLeaveExactlyThePresentFiles) {
  Board b;
  b.add_area("A");
  b.add_xref_area("X");
  Lines kept, log;
  for (int i = 0; i < 120; ++i) {
    const std::string name = "F" + std::to_string(100 + i) + ".ZIP";
    // Keeps every third file: 1, 4, 7 and so on stay, which makes 40 kept and 80 removed, mostly
    // two removals in a row.
    const bool gone = i % 3 != 1;
    // Odd numbers are cross-referenced, so both the kept and the removed files include some that
    // are in X and some that are not.
    b.add_file({.name = name, .area = "A", .xrefs = i % 2 ? Lines{"X"} : Lines{}, .size = 1, .on_disk = !gone});
    if (gone) log.push_back("File " + name + ", Dir " + b.area_dir("A") + " deleted from database");
    else kept.push_back(name);
  }
  b.close();
  auto run = dbaudit(b);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(log_of(b), log);  // in key order, each once
  EXPECT_EQ(keys_of(b, "KAVOFLA.IDX"), kept);
  EXPECT_EQ(keys_of(b, "KAVONBak.IDX"), kept);
  EXPECT_EQ(check_database(b.dir()), Lines{});
}

}  // namespace

namespace {

// The file calls of a DbAudit run, from strace with the path of every
// descriptor.
Lines traced_run(const Board& b, const std::string& calls) {
  // Has to live until the trace has been read in the return below. In the strace options, -y
  // writes the path after each descriptor, which file_of needs, and -f puts the process number in
  // front, which call_of skips.
  testing_support::TempDir out;
  // The leak checker of a sanitizer build does not work under ptrace.
  auto r = run_program("/usr/bin/strace", b.dir(), {{"ASAN_OPTIONS", "detect_leaks=0"}},
                       {"-f", "-qq", "-y", "-o", out / "trace", "-e", "trace=" + calls, DBAUDIT_EXE});
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  return file_lines(out / "trace");
}

// The lines of the trace that `wanted` takes.
Lines matching(const Lines& trace, const std::function<bool(const std::string&)>& wanted) {
  Lines out;
  std::copy_if(trace.begin(), trace.end(), std::back_inserter(out), wanted);
  return out;
}

// A trace line is "PID call(fd</path>, ...) = result".
std::string call_of(const std::string& l) {
  // Skips the process number and takes the text up to the parenthesis: "1234
  // fsync(5</b/KAVOFile.DAT>) = 0" gives "fsync". A line without a parenthesis gives an empty
  // name, which matches no call.
  const std::size_t start = l.find_first_not_of("0123456789 ");
  const std::size_t paren = l.find('(', start);
  return start == std::string::npos || paren == std::string::npos ? "" : l.substr(start, paren - start);
}

// The file name (upper case) of the descriptor the call is made on.
std::string file_of(const std::string& l) {
  // Takes the first path in angle brackets and keeps what follows the last slash:
  // "</b/UpLFILE.IDX>" gives "UPLFILE.IDX". Upper case lets the checks below compare with one
  // spelling. A call without a descriptor path gives an empty name.
  const std::size_t open = l.find('<'), close = l.find('>', open);
  if (open == std::string::npos || close == std::string::npos) return "";
  std::string path = l.substr(open + 1, close - open - 1);
  path = path.substr(path.find_last_of('/') + 1);
  for (char& c : path) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return path;
}

bool is_write(const std::string& l) {
  const std::string call = call_of(l);
  // A change of length alters a file as much as a write does, so ftruncate counts too.
  return call == "pwrite64" || call == "write" || call == "ftruncate";
}

bool ends_with(const std::string& s, const std::string& tail) {
  // The length is compared first, as the subtraction would wrap round for a name shorter than the
  // tail.
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool is_database_file(const std::string& name) {
  // Expects the upper-case name from file_of. The extension keeps out KAVO.RUN and the
  // configuration, which begin with KAVO as well but are not part of the database.
  return (name.rfind("KAVO", 0) == 0 && (ends_with(name, ".DAT") || ends_with(name, ".IDX"))) ||
         name == "UPLFILE.IDX";
}

bool is_walked_index(const std::string& name) {
  // The indexes a phase steps through: those of the areas and that of the uploads. The base name
  // and date indexes are not among them.
  return (name.rfind("KAVOFL", 0) == 0 && ends_with(name, ".IDX")) || name == "UPLFILE.IDX";
}

// The count a write or ftruncate was given: its last argument.
bool writes_bytes(const std::string& l) {
  // Reads the text between the last comma and the closing parenthesis. For write that is the count
  // and for ftruncate the length, but for pwrite64 it is the offset: a header written at offset 0
  // gives "0" and is passed over, while a record written further on is not.
  const std::size_t end = l.rfind(") = ");
  const std::size_t comma = end == std::string::npos ? std::string::npos : l.rfind(", ", end);
  return comma != std::string::npos && l.substr(comma + 2, end - comma - 2) != "0";
}

}  // namespace

// A database in step with its disks: every file there and on line, one off
// line with its backup, an upload. The run changes nothing, so it writes no
// record and no index page (only the record files' headers as they are
// closed), nothing at all to the indexes it walks; and each directory is
// listed once: one look at each file, not one per question about it.
TEST(DbAudit, NothingToChangeWritesNoDatabaseFileAndLooksAtEachFileOnce) {
  Board b;
  b.add_area("A");
  b.add_area("B");
  b.add_xref_area("X");
  const std::int16_t disk = b.add_backup_disk(1, 100000);
  const int files = 150;
  for (int i = 0; i < files; ++i) {
    b.add_file({.name = "F" + std::to_string(100 + i) + ".ZIP", .area = i % 2 ? "A" : "B",
                .xrefs = i % 5 ? Lines{} : Lines{"X"}});
  }
  // Already off line, with a backup and no file on the disk: its record agrees with the disk, so
  // it must not be rewritten either.
  b.add_file({.name = "AWAY.ZIP", .area = "A", .online = 'N', .backup_disk = disk, .on_disk = false});
  b.add_file({.name = "UP.ZIP"});
  b.close();
  // The library may use different calls to ask about a file, so each name is traced; otherwise the
  // count of looks could be low for the wrong reason.
  const Lines trace = traced_run(b, "pwrite64,write,ftruncate,newfstatat,fstatat64,statx,stat,lstat");
  EXPECT_EQ(log_of(b), Lines{});
  EXPECT_EQ(matching(trace, [](const std::string& l) { return is_write(l) && is_database_file(file_of(l)) && writes_bytes(l); }),
            Lines{});
  // Stricter than the check above: for the walked indexes even a write at offset 0 or one of no
  // bytes is refused.
  EXPECT_EQ(matching(trace, [](const std::string& l) { return is_write(l) && is_walked_index(file_of(l)); }), Lines{});
  // Once per file in the listings, and a few more for the directories
  // themselves and the file that is not there.
  const Lines looks = matching(trace, [](const std::string& l) {
    // Unlike the writes, these calls are picked by the path anywhere in the line, because a look
    // is often made by name and not on an open descriptor.
    const std::string call = call_of(l);
    return (call == "newfstatat" || call == "fstatat64" || call == "statx" || call == "stat" || call == "lstat") &&
           l.find("/AREAS/") != std::string::npos;
  });
  // The limit is 170 for 150 files; a second look at each file would make at least 300.
  EXPECT_LE(looks.size(), static_cast<std::size_t>(files + 20)) << testing::PrintToString(looks);
  EXPECT_EQ(check_database(b.dir()), Lines{});
}

// Removals are committed to the disk together, at most once a second and at
// the end of each phase, not twice per file: a run that takes well under a
// second makes a handful of commits for a hundred removals.
TEST(DbAudit, RemovalsAreCommittedTogether) {
  Board b;
  b.add_area("A");
  Lines kept;
  for (int i = 0; i < 100; ++i) {
    const std::string name = "G" + std::to_string(100 + i) + ".ZIP";
    // Every tenth file stays, so 10 are kept and 90 are removed.
    b.add_file({.name = name, .area = "A", .on_disk = i % 10 == 0});
    if (i % 10 == 0) kept.push_back(name);
  }
  b.close();
  const Lines trace = traced_run(b, "fsync,fdatasync");
  const Lines commits = matching(trace, [](const std::string& l) {
    const std::string call = call_of(l), name = file_of(l);
    // Only the two record files are counted, so commits of the log or of other files do not use up
    // the limit.
    return (call == "fsync" || call == "fdatasync") && (name == "KAVOFILE.DAT" || name == "KAVODESC.DAT");
  });
  // Two commits for each of the 90 removals would make 180, far beyond the 8 allowed here.
  EXPECT_LE(commits.size(), 8u) << testing::PrintToString(commits);
  EXPECT_EQ(keys_of(b, "KAVOFLA.IDX"), kept);
  // Shows that the few commits did not come from doing less: each of the 90 removals is in the
  // log.
  EXPECT_EQ(log_of(b).size(), 90u);
  EXPECT_EQ(check_database(b.dir()), Lines{});
}
