// KeyBuild run as a program on boards made by the board builder.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "database/config_file.h"
#include "database/db_files.h"
#include "database/record_io.h"
#include "storage/data_file.h"
#include "tests/support/board.h"
#include "tests/support/db_checker.h"
#include "tests/support/run_program.h"
#include "tests/support/storage_support.h"

namespace {

using testing_support::Board;
using testing_support::check_database;
using testing_support::check_index_file;
using testing_support::FileSpec;
using testing_support::read_file;
using testing_support::run_program;
namespace db = database;
namespace stdfs = std::filesystem;
using Lines = std::vector<std::string>;

// Runs the program with the board's directory as its working directory and no arguments. The board
// must be closed first, as each caller here does, because KeyBuild is a separate process that
// works on the files on disk.
testing_support::ProgramRun keybuild(const Board& b) { return run_program(KEYBUILD_EXE, b.dir()); }

// key_length and dups must suit the kind of index: 2 for the area index, 12 for file names, 5 for
// dates and 7 for free space on backup disks. The last two are read with dups true, since several
// records may share one key.
std::vector<std::string> keys_of(const Board& b, const std::string& index, int key_length, bool dups) {
  return testing_support::index_keys(b.path(index), key_length, dups);
}

// The bytes of every index in the program directory, by name.
std::map<std::string, std::string> index_images(const Board& b) {
  // Comparing two of these maps with == catches a missing or extra index as well as changed bytes.
  // A leftover such as .kavo-keys-KAVODate.IDX also ends in .IDX, so it would show up here as an
  // extra entry.
  std::map<std::string, std::string> out;
  for (const auto& e : stdfs::directory_iterator(b.dir())) {
    if (e.path().extension() == ".IDX") out[e.path().filename()] = read_file(e.path());
  }
  return out;
}

// The names of the files a rebuild makes its indexes under before it puts
// them in place.
Lines temporary_files(const Board& b) {
  Lines out;
  for (const auto& e : stdfs::directory_iterator(b.dir())) {
    // The iterator promises no order, which does no harm while callers just compare the result
    // with an empty list.
    if (e.path().filename().string().starts_with(".kavo-keys-")) out.push_back(e.path().filename());
  }
  return out;
}

// Areas A and B share backup group 1, so one catalogue is made for both and the group is reported
// once. The cross-reference area X gets a file index but adds no group.
TEST(KeyBuild, TwoDownloadAreasAndACrossReference) {
  Board b;
  b.add_area("A", 10, 1);
  b.add_area("B", 10, 1);
  b.add_xref_area("X");
  b.close();
  auto run = keybuild(b);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.lines(), (Lines{"Make Directory Keys", "Created empty KAVOBk01.DAT & .IDX files", "Make File Keys",
                                "Make Backup Disk Keys", "Group 1 Disks", "Key construction complete"}));
  for (const char* idx : {"KAVOFLA.IDX", "KAVOFLB.IDX", "KAVOFLX.IDX", "KAVOBk01.IDX"}) {
    // The fifth character picks the layout: 'B' in KAVOBk01.IDX means 7-character keys with
    // duplicates, while 'F' in KAVOFLA.IDX means 12-character unique keys. An index that exists
    // but holds no keys is the expected result, as the board has no files.
    EXPECT_TRUE(check_index_file(b.path(idx), idx[4] == 'B' ? 7 : 12, idx[4] == 'B').items.empty()) << idx;
  }
  EXPECT_EQ(read_file(b.path("KAVOBk01.DAT")).size(), 93u);
  EXPECT_EQ(keys_of(b, "KAVOArea.IDX", 2, false), (std::vector<std::string>{"A", "B", "X"}));
  EXPECT_EQ(check_database(b.dir()), Lines{});
  // With the catalogue present, the second run says so.
  EXPECT_EQ(keybuild(b).line(1), "Created KAVOBk01.IDX file");
}

// One record of each kind goes in: on line, off line with a backup disk, freed, a plain upload and
// an upload with a cross-reference. The checks then show which indexes each of them reaches.
TEST(KeyBuild, WhichRecordsGetKeys) {
  Board b;
  b.add_area("A");
  b.add_xref_area("X");
  std::int16_t disk = b.add_backup_disk(1, 200000);
  b.add_file({.name = "ON.ZIP", .area = "A", .xrefs = {"X"}});
  b.add_file({.name = "OFF.ZIP", .area = "A", .online = 'N', .backup_disk = disk});
  std::int32_t freed = b.add_file({.name = "FREED.ZIP", .area = "A"});
  std::int32_t upload = b.add_file({.name = "UP.ZIP"});
  std::int32_t upload_x = b.add_file({.name = "UPX.ZIP", .xrefs = {"X"}});
  db::FILEDATATYPE f;
  // The file record has to be read before it is freed, because it holds the number of the
  // description record that must be freed with it.
  db::get_record(b.db().files, freed, f);
  storage::DELETEREC(b.db().descs, f.DESCRECNUM);
  storage::DELETEREC(b.db().files, freed);
  b.close();
  auto run = keybuild(b);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // Being off line does not keep OFF.ZIP out of its area's index. FREED.ZIP is gone because its
  // record was deleted after the board builder had added it.
  EXPECT_EQ(keys_of(b, "KAVOFLA.IDX", 12, false), (std::vector<std::string>{"OFF.ZIP", "ON.ZIP"}));
  // UPX.ZIP also names X, yet gets no key there: an upload is dropped before its cross-references
  // count.
  EXPECT_EQ(keys_of(b, "KAVOFLX.IDX", 12, false), (std::vector<std::string>{"ON.ZIP"}));
  // OFF.ZIP is missing here because it has a backup disk; ON.ZIP has none.
  EXPECT_EQ(keys_of(b, "KAVONBak.IDX", 12, false), (std::vector<std::string>{"ON.ZIP"}));
  // The two dates are those of ON.ZIP and OFF.ZIP; neither the uploads nor the freed record adds
  // one.
  EXPECT_EQ(keys_of(b, "KAVODate.IDX", 5, true).size(), 2u);
  EXPECT_TRUE(keys_of(b, "UpLFILE.IDX", 12, false).empty());
  // Free space is stored as text padded with zeros to seven digits, so 200000 becomes 0200000 and
  // keys sort in numeric order.
  EXPECT_EQ(keys_of(b, "KAVOBk01.IDX", 7, true), (std::vector<std::string>{"0200000"}));
  b.reopen();
  db::get_record(b.db().files, upload, f);
  // Dropping an upload leaves its record in the file and marks it with 'X' in ONLINE, so it can
  // still be read by number.
  EXPECT_EQ(f.ONLINE, 'X');
  db::get_record(b.db().files, upload_x, f);
  EXPECT_EQ(f.ONLINE, 'X');
  b.close();
  EXPECT_EQ(check_database(b.dir()), Lines{});
}

TEST(KeyBuild, ProgressEveryHundredRecords) {
  Board b;
  b.add_area("A");
  for (int i = 1; i <= 250; ++i) {
    // With keys = false the builder stores the records without indexing them, so the 250 keys
    // found at the end can have come from KeyBuild alone.
    b.add_file({.name = "F" + std::to_string(i) + ".ZIP", .area = "A", .on_disk = false, .keys = false});
  }
  b.close();
  auto run = keybuild(b);
  // Progress is reported at full hundreds: 250 records give lines at 100 and 200, and none for the
  // last 50.
  Lines want = {"Make Directory Keys", "Created empty KAVOBk01.DAT & .IDX files", "Make File Keys",
                "100 File records processed", "200 File records processed", "Make Backup Disk Keys",
                "Group 1 Disks", "Key construction complete"};
  EXPECT_EQ(run.lines(), want);
  EXPECT_EQ(keys_of(b, "KAVOFLA.IDX", 12, false).size(), 250u);
  EXPECT_EQ(check_database(b.dir()), Lines{});
}

// Two ways for an area to be gone: G has its record freed, while M keeps a record in use whose key
// is the byte 7F. Each has a backup group of its own, so a catalogue made for either would show.
TEST(KeyBuild, FreedAndDeletedAreasGetNothing) {
  Board b;
  b.add_area("A");
  std::int32_t gone = b.add_area("G", 10, 2);
  std::int32_t marked = b.add_area("M", 10, 3);
  storage::DELETEREC(b.db().areas, gone);
  db::AREADATATYPE a;
  db::get_record(b.db().areas, marked, a);
  a.AREAKEY = "\x7F";
  db::put_record(b.db().areas, marked, a);
  b.close();
  // The builder made these two indexes with the areas. They are removed so that finding them after
  // the run would mean KeyBuild had made them again.
  stdfs::remove(b.path("KAVOFLG.IDX"));
  stdfs::remove(b.path("KAVOFLM.IDX"));
  auto run = keybuild(b);
  EXPECT_EQ(keys_of(b, "KAVOArea.IDX", 2, false), (std::vector<std::string>{"A"}));
  EXPECT_FALSE(stdfs::exists(b.path("KAVOFLG.IDX")));
  EXPECT_FALSE(stdfs::exists(b.path("KAVOBk02.IDX")));
  EXPECT_FALSE(stdfs::exists(b.path("KAVOBk03.DAT")));
  // Group 1 is that of area A, the one area left, so its catalogue is the first thing reported
  // after the heading.
  EXPECT_EQ(run.line(1), "Created empty KAVOBk01.DAT & .IDX files");
}

TEST(KeyBuild, SetsTheVersionByteAndLeavesTheRestOfTheConfiguration) {
  Board b;
  b.config().set_version(19);
  b.save_config();
  b.close();
  std::string before = read_file(b.path("KAVO.Cfg"));
  EXPECT_EQ(keybuild(b).exit_code, 0);
  std::string after = read_file(b.path("KAVO.Cfg"));
  EXPECT_EQ(after[2313], 20);
  // The version byte at offset 2313 is set in the old image too, so the comparison that follows
  // covers the rest of the file and fails on any other change.
  before[2313] = 20;
  EXPECT_EQ(after, before);
}

// A board with enough variety to fill the indexes: 120 files, of which 40 are in B and 80 in A,
// with 24 cross-referenced to X. SetUp does not run KeyBuild, so a test that needs reference
// indexes must run it first.
class Rebuild : public ::testing::Test {
 protected:
  void SetUp() override {
    b.add_area("A");
    b.add_area("B", 10, 2);
    b.add_xref_area("X");
    std::int16_t disk = b.add_backup_disk(2, 123456);
    for (int i = 0; i < 120; ++i) {
      std::string area = i % 3 == 0 ? "B" : "A";
      b.add_file({.name = "FILE" + std::to_string(i) + ".ZIP", .area = area,
                  .xrefs = i % 5 == 0 ? std::vector<std::string>{"X"} : std::vector<std::string>{},
                  .day = 1 + i % 28, .backup_disk = static_cast<std::int16_t>(area == "B" && i % 2 ? disk : -1),
                  .on_disk = false});
    }
    b.close();
  }
  // The leading :: is needed: this member hides the free function of the same name, and an
  // unqualified call would find the member, which takes no argument.
  std::map<std::string, std::string> index_images() const { return ::index_images(b); }
  Board b;
};

TEST_F(Rebuild, IndexesDeletedByHandComeBackByteForByte) {
  // The reference is KeyBuild's own output, not the indexes the board builder left, so the test
  // compares one rebuild with another.
  ASSERT_EQ(keybuild(b).exit_code, 0);
  auto originals = index_images();
  EXPECT_EQ(originals.size(), 9u);  // areas, 3 area files, uploads, not-backed, dates, 2 catalogues
  for (const auto& [name, bytes] : originals) stdfs::remove(b.path(name));
  ASSERT_EQ(keybuild(b).exit_code, 0);
  EXPECT_EQ(index_images(), originals);
  EXPECT_EQ(temporary_files(b), Lines{});
  EXPECT_EQ(check_database(b.dir()), Lines{});
}

// What a stopped rebuild leaves at the temporary names goes, and a link
// planted there is removed, never written through.
TEST_F(Rebuild, WhatStandsAtATemporaryNameIsRemovedAndNeverWrittenThrough) {
  ASSERT_EQ(keybuild(b).exit_code, 0);
  const auto originals = index_images();
  testing_support::TempDir elsewhere;
  const std::string target = elsewhere / "precious";
  testing_support::write_file(target, "untouched");
  // A temporary name is the prefix followed by the final index name. The three planted here cover
  // a link, a partly written file and an empty one, each for an index this board really has.
  stdfs::create_symlink(target, b.path(".kavo-keys-KAVODate.IDX"));
  testing_support::write_file(b.path(".kavo-keys-KAVOFLB.IDX"), std::string(3000, 'x'));  // a part of an index
  testing_support::write_file(b.path(".kavo-keys-KAVOBk02.IDX"), "");
  ASSERT_EQ(keybuild(b).exit_code, 0);
  EXPECT_EQ(read_file(target), "untouched");
  EXPECT_EQ(temporary_files(b), Lines{});
  EXPECT_EQ(index_images(), originals);
}

TEST_F(Rebuild, ADamagedBoardIsRepairedByOneRun) {
  stdfs::remove(b.path("KAVOFLA.IDX"));
  stdfs::remove(b.path("KAVODate.IDX"));
  testing_support::write_file(b.path("KAVONBak.IDX"), std::string(1601, '\x01'));  // garbage
  // The checker must complain first, or its silence after the run would prove nothing about the
  // repair.
  EXPECT_FALSE(check_database(b.dir()).empty());
  auto run = keybuild(b);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(check_database(b.dir()), Lines{});
}

TEST(KeyBuild, AKeyForAMissingAreaIndexIsTheFatalReportAndTheIndexesInUseStayAsTheyWere) {
  Board b;
  b.add_area("A");
  for (int i = 0; i < 200; ++i) {
    b.add_file({.name = "F" + std::to_string(i) + ".ZIP", .area = "A", .on_disk = false, .keys = false});
  }
  // No area Q exists, so there is no KAVOFLQ.IDX to take this cross-reference. The record comes
  // after 200 good ones, so the run has already made keys for area A when it fails.
  b.add_file({.name = "LOST.ZIP", .area = "A", .xrefs = {"Q"}, .on_disk = false, .keys = false});
  b.close();
  const std::map<std::string, std::string> before = index_images(b);
  auto run = keybuild(b);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.out.find("103: Run TABuild"), std::string::npos);
  // Started in the program directory, it names the index as it opened it.
  EXPECT_NE(read_file(b.path("TACCESS.ERR")).find("\r\nFile: KAVOFLQ.IDX\r\nRecord: 0\r\n"), std::string::npos);
  // The indexes built so far were never put in place: readers go on with
  // the whole old ones (the area's still empty), and the temporary files
  // are gone. The mark stays for the next start to rebuild.
  EXPECT_TRUE(index_images(b) == before);
  // The builder added no keys, so the old index is valid and empty. Had the new one been put in
  // place, it would hold keys of the files before LOST.ZIP.
  EXPECT_EQ(check_index_file(b.path("KAVOFLA.IDX"), 12, false).items.size(), 0u);
  EXPECT_EQ(temporary_files(b), Lines{});
  EXPECT_TRUE(stdfs::exists(b.path("KAVO.RUN")));
}

TEST(KeyBuild, SlotKeysDifferingInCaseShareTheirAreasIndex) {
  // On DOS KAVOFLa.IDX is KAVOFLA.IDX: a record whose slot holds "a" must
  // land in area A's index, not in a second handle on the same file.
  Board b;
  b.add_area("A");
  std::vector<std::int32_t> lower;
  for (int i = 0; i < 50; ++i) {
    std::int32_t r = b.add_file({.name = "F" + std::to_string(i) + ".ZIP", .area = "A", .on_disk = false, .keys = false});
    // Odd numbers are changed to the lower-case key, which splits the 50 files evenly between "A"
    // and "a".
    if (i % 2) lower.push_back(r);
  }
  for (std::int32_t r : lower) {
    db::FILEDATATYPE f;
    db::get_record(b.db().files, r, f);
    f.AREAKEY[0] = "a";
    db::put_record(b.db().files, r, f);
  }
  b.close();
  auto run = keybuild(b);
  EXPECT_EQ(run.exit_code, 0) << run.out;
  testing_support::TreeReport area = check_index_file(b.path("KAVOFLA.IDX"), 12, false);
  EXPECT_EQ(area.errors, Lines{});
  // All 50 names in one index, 25 from each spelling, with no errors in the tree, show that both
  // kinds of slot were written through the same index.
  EXPECT_EQ(area.items.size(), 50u);
}

TEST(KeyBuild, ACatalogueThatCannotBeMadeIsTheFatalReportAtOnce) {
  Board b;
  b.add_area("A", 10, 1);
  b.close();
  stdfs::create_directory(b.path("KAVOBk01.DAT"));  // in the way of the new file
  auto run = keybuild(b);
  EXPECT_EQ(run.exit_code, 1);
  // The "Created" line comes out before the file is made, so it appears even though making it
  // fails. No later heading follows, because the run ends there.
  EXPECT_EQ(run.lines(), (Lines{"Make Directory Keys", "Created empty KAVOBk01.DAT & .IDX files", "Turbo Access Error",
                                "103: Run TABuild without the /E- option for debugging info.",
                                "See TACCESS.ERR for more information"}));
  EXPECT_NE(read_file(b.path("TACCESS.ERR")).find("File: KAVOBk01.DAT\r\n"), std::string::npos);
}

TEST(KeyBuild, KeyingRulesOfTheLessCommonFields) {
  Board b;
  b.add_area("A", 10, 1);
  for (const char* x : {"X3", "X4", "X5", "X6"}) b.add_xref_area(x);
  // Group 7: no area uses it, but its catalogue exists with a stale index.
  std::int16_t small = b.add_backup_disk(7, 300);
  std::int16_t big = b.add_backup_disk(7, 5000);
  std::int16_t twin = b.add_backup_disk(7, 300);  // the same free space: both are indexed
  // A backup disk of -2 keeps NOBAK.ZIP out of KAVONBak.IDX, while its area index still lists it.
  // REFS.ZIP, with the default value, appears in both.
  b.add_file({.name = "NOBAK.ZIP", .area = "A", .backup_disk = -2, .on_disk = false, .keys = false});
  // Slots 3 to 6 in use with slot 2 empty: the slots need not be contiguous.
  b.add_file({.name = "REFS.ZIP", .area = "A", .xrefs = {"", "X3", "X4", "X5", "X6"}, .on_disk = false, .keys = false});
  b.close();
  {
    // The old index holds a key for record 42, which is none of the three disks added. It is
    // closed before the run, and its key must be absent from the rebuilt index.
    storage::INDEXFILE stale;
    db::make_index(stale, b.dir(), db::backup_index_name(7), db::IndexKind::backup_disks);
    std::string k = "9999999";
    storage::ADDKEY(stale, 42, k);
    storage::CLOSEINDEX(stale);
  }
  auto run = keybuild(b);
  ASSERT_EQ(run.exit_code, 0) << run.out;
  EXPECT_EQ(keys_of(b, "KAVONBak.IDX", 12, false), Lines{"REFS.ZIP"});
  EXPECT_EQ(keys_of(b, "KAVOFLA.IDX", 12, false), (Lines{"NOBAK.ZIP", "REFS.ZIP"}));
  for (const char* x : {"KAVOFLX3.IDX", "KAVOFLX4.IDX", "KAVOFLX5.IDX", "KAVOFLX6.IDX"}) {
    EXPECT_EQ(keys_of(b, x, 12, false), Lines{"REFS.ZIP"}) << x;
  }
  // Equal keys stand in the order of their records, so small comes before twin, and the disk with
  // 5000 free comes last although it was added between them.
  EXPECT_EQ(check_index_file(b.path("KAVOBk07.IDX"), 7, true).items,
            (std::vector<testing_support::IndexItem>{{"0000300", small}, {"0000300", twin}, {"0005000", big}}));
  EXPECT_NE(std::find(run.lines().begin(), run.lines().end(), "Group 7 Disks"), run.lines().end());
}

TEST(KeyBuild, OnATerminalTheFatalReportIsTheBoxAndAKeyEndsIt) {
  Board b;
  b.close();
  stdfs::remove(b.path("KAVOFile.DAT"));
  // script(1) gives the program a terminal; the key waiting in it ends the wait.
  const std::string command = "printf x | script -qec " + std::string(KEYBUILD_EXE) + " /dev/null";
  auto run = run_program("/bin/sh", b.dir(), {}, {"-c", command});
  EXPECT_EQ(run.exit_code, 1);
  // These are terminal sequences: ESC [ row ; column H moves the cursor, so the box starts at row
  // 18, column 5. The bytes after it are the UTF-8 form of the line-drawing character.
  EXPECT_NE(run.out.find("\x1b[18;5H\xE2\x95\x94"), std::string::npos);  // the double-line corner
  std::string title_row;
  for (int i = 0; i < 24; ++i) title_row += "\xE2\x95\x90";
  EXPECT_NE(run.out.find(title_row + " Turbo Access Error \xE2\x95\x90"), std::string::npos);
  EXPECT_NE(run.out.find("\x1b[20;8H2: Run TABuild without the /E- option for debugging info."), std::string::npos);
  EXPECT_NE(run.out.find("\x1b[22;22HSee TACCESS.ERR for more information"), std::string::npos);
  // At the end the cursor is put on row 24, column 1, below the box.
  EXPECT_NE(run.out.find("\x1b[24;1H"), std::string::npos);
}

// Nothing is done, and the exit code (78) and the line say why.
TEST(KeyBuild, WithoutConfigurationItDoesNothingAndSaysWhereItLooked) {
  // A bare directory is used instead of a Board, which would bring a configuration with it. The
  // record file is there to show that it is left alone.
  testing_support::TempDir dir;
  testing_support::write_file(dir / "KAVOFile.DAT", "untouched");
  auto run = run_program(KEYBUILD_EXE, dir.path());
  EXPECT_EQ(run.exit_code, 78);
  EXPECT_EQ(run.out, "KAVO.CFG not found: " + dir.path() + "/KAVO.Cfg\n");
  EXPECT_EQ(read_file(dir / "KAVOFile.DAT"), "untouched");
  EXPECT_FALSE(stdfs::exists(dir / "KAVOArea.IDX"));
}

TEST(KeyBuild, MissingRecordFileIsTheFatalReportBeforeAnyIndexIsTouched) {
  Board b;
  b.add_area("A");
  b.close();
  std::string area_index = read_file(b.path("KAVOArea.IDX"));
  stdfs::remove(b.path("KAVOFile.DAT"));
  auto run = keybuild(b);
  EXPECT_EQ(run.exit_code, 1);
  // "Make Directory Keys" is absent: the record files are opened before the first step is
  // announced, so the failure comes before any index work.
  EXPECT_EQ(run.lines(), (Lines{"Turbo Access Error", "2: Run TABuild without the /E- option for debugging info.",
                                "See TACCESS.ERR for more information"}));
  EXPECT_NE(read_file(b.path("TACCESS.ERR")).find("File: KAVOFile.DAT\r\n"), std::string::npos);
  EXPECT_EQ(read_file(b.path("KAVOArea.IDX")), area_index);
}

// Cut short by a kill, or its header lost to a power cut (the length kept,
// the bytes zeros).
TEST(KeyBuild, ACatalogueCutShortIsMadeAnewEmpty) {
  Board b;
  b.add_area("A", 10, 1);
  b.close();
  testing_support::write_file(b.path("KAVOBk01.DAT"), "");         // the group of area A
  testing_support::write_file(b.path("KAVOBk05.DAT"), "\x01\x02");  // a group no area uses
  testing_support::write_file(b.path("KAVOBk09.DAT"), std::string(93, '\0'));
  auto run = keybuild(b);
  ASSERT_EQ(run.exit_code, 0) << run.out;
  // Group 1 belongs to area A, so its catalogue is made anew in the directory step. Groups 5 and 9
  // are found by their files alone and are remade in the backup disk step, each just before its
  // group is reported.
  EXPECT_EQ(run.lines(), (Lines{"Make Directory Keys", "Created empty KAVOBk01.DAT & .IDX files", "Make File Keys",
                                "Make Backup Disk Keys", "Group 1 Disks", "Created empty KAVOBk05.DAT & .IDX files",
                                "Group 5 Disks", "Created empty KAVOBk09.DAT & .IDX files", "Group 9 Disks",
                                "Key construction complete"}));
  // Length cannot show that this catalogue was remade, since the zeroed file already had 93 bytes;
  // its contents must have changed.
  EXPECT_NE(read_file(b.path("KAVOBk09.DAT")), std::string(93, '\0'));
  for (const char* name : {"KAVOBk01.DAT", "KAVOBk05.DAT", "KAVOBk09.DAT"}) {
    EXPECT_EQ(read_file(b.path(name)).size(), 93u) << name;
  }
  // The in-work mark is gone, so the next start has no reason to rebuild.
  EXPECT_FALSE(stdfs::exists(b.path("KAVO.RUN")));
}

}  // namespace
