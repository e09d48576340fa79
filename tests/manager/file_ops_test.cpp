// The file operations through the selectors on the headless screen, on
// boards from the board builder: after each the database checker and a disk
// check (every on-line record's file at its home path with its size, no
// file on disk that no record names).

#include "manager/file_ops.h"
#include "manager/description_edits.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "database/dateunit.h"
#include "database/utilpak.h"
#include "database/description_chain.h"
#include "database/record_io.h"
#include "manager/disk_files.h"
#include "platform/clock/clock.h"
#include "platform/fs/fault_injection.h"
#include "tests/manager/manager_rig.h"
#include "tests/support/db_checker.h"
#include "tests/support/storage_support.h"

namespace manager {
namespace {

namespace stdfs = std::filesystem;
namespace db = database;
using platform::term::Event;
using platform::term::Key;
using Lines = std::vector<std::string>;

// Reopens the board, copies record r out and closes the board again, so the test sees what the
// manager left in the files. Since it ends with the board closed, a test that wants b.db() after
// calling it must reopen the board first.
db::FILEDATATYPE record(testing_support::Board& b, std::int32_t r) {
  b.reopen();
  db::FILEDATATYPE f;
  db::get_record(b.db().files, r, f);
  b.close();
  return f;
}

// The defaults suit the indexes keyed by file name. The date index is read with length 5 and dups
// set, because several files can share one date.
Lines keys(testing_support::Board& b, const std::string& index, int length = 12, bool dups = false) {
  return testing_support::index_keys(b.path(index), length, dups);
}

// Builds the key presses for one entry field. With clear above 0 it presses Home and then Delete
// that many times, so clear must be at least the length of the text already in the field;
// otherwise the tail of the old text stays behind the new. With clear 0 the characters go in as
// the field stands.
std::vector<Event> typed(const std::string& text, int clear = 0) {
  std::vector<Event> e;
  if (clear > 0) e.push_back(Event::named(Key::home));
  for (int i = 0; i < clear; ++i) e.push_back(Event::named(Key::del));
  for (char c : text) e.push_back(Event::character(c));
  return e;
}

// Moves four tagged files from A to B in one go, then checks disk, indexes, file stamps and
// records against each other.
TEST(MoveFiles, ThreeTaggedDownloadsKeepTheirStampsAndDates) {
  OpsRig r;
  r.board.reopen();
  std::vector<std::int32_t> recs;
  for (const char* n : {"A1.ZIP", "A2.ZIP", "A3.ZIP", "KEEP.ZIP"}) {
    recs.push_back(r.board.add_file({.name = n, .area = "A", .year = 1993, .month = 4, .day = 9}));
  }
  // BAK.ZIP is the one file here that already sits on a backup disk, so that a move which resets
  // the backup group can be told from one that keeps it.
  const std::int16_t disk = r.board.add_backup_disk(1, 100000);
  const std::int32_t backed = r.board.add_file({.name = "BAK.ZIP", .area = "A", .backup_disk = disk});
  r.board.close();
  r.files();
  // The list is in name order, not in the order of adding: A1, A2, A3, BAK, KEEP. Four blanks with
  // a Down between them therefore tag BAK.ZIP as the fourth and leave KEEP.ZIP untagged.
  r.push({Event::character(' '), Event::named(Key::down), Event::character(' '), Event::named(Key::down),
          Event::character(' '), Event::named(Key::down), Event::character(' ')});
  r.push({Event::named(Key::f5), Event::named(Key::down), Event::named(Key::enter)});  // to B
  r.screen.push_snapshot();
  r.run();
  for (const char* n : {"A1.ZIP", "A2.ZIP", "A3.ZIP", "BAK.ZIP"}) {  // the tagged four
    EXPECT_FALSE(stdfs::exists(r.board.area_dir("A") + "/" + n)) << n;
    EXPECT_TRUE(stdfs::exists(r.board.area_dir("B") + "/" + n)) << n;
  }
  EXPECT_EQ(keys(r.board, "KAVOFLA.IDX"), Lines{"KEEP.ZIP"});
  EXPECT_EQ(keys(r.board, "KAVOFLB.IDX"), (Lines{"A1.ZIP", "A2.ZIP", "A3.ZIP", "BAK.ZIP"}));
  EXPECT_EQ(r.state.files.tagged, 0);
  EXPECT_EQ(r.state.files.entries.size(), 1u);  // A's list reloaded
  StampTime t{0, 0, 0};
  ASSERT_TRUE(read_file_stamp(r.board.area_dir("B") + "/A2.ZIP", t));
  // Year, month and day are packed into one number so that one comparison covers all three: 1993 *
  // 10000 + 4 * 100 + 9 = 19930409. The copy in B must carry the old stamp, not the time of the
  // move.
  EXPECT_EQ(t.year * 10000 + t.month * 100 + t.day, 19930409);
  const db::FILEDATATYPE moved = record(r.board, recs[1]);
  EXPECT_EQ(moved.AREAKEY[0], "B");
  EXPECT_EQ(moved.DATEKEY, db::PACKEDDATE(1993, 4, 9));
  EXPECT_EQ(moved.BACKUPGROUP, 4);                     // B's group, not yet on a disk
  EXPECT_EQ(record(r.board, backed).BACKUPGROUP, 1);   // on a disk of group 1: kept
  EXPECT_EQ(record(r.board, backed).BACKUPDISK, disk);
  r.check();
}

// Covers three moves that differ from the plain one: an upload refused as a duplicate, an upload
// accepted into A, and an off-line file whose record moves without any file on disk.
TEST(MoveFiles, UploadsAndOfflineFiles) {
  OpsRig r;
  r.board.reopen();
  r.board.add_file({.name = "GAME.ZIP", .area = "B"});
  // GAME.ARJ clashes with GAME.ZIP in B although the extensions differ and the move goes to A: the
  // duplicate check goes by the base name and looks beyond the target area.
  r.board.add_file({.name = "GAME.ARJ", .area = ""});
  const std::int32_t up = r.board.add_file({.name = "NEW.ZIP", .area = ""});
  const std::int32_t off = r.board.add_file({.name = "OFF.ZIP", .area = "A", .online = 'N'});
  r.board.close();
  testing_support::write_file(r.board.upload_dir() + "/Files.BBS", "");
  r.push({Event::named(Key::f2), Event::named(Key::f5), Event::named(Key::enter)});  // GAME.ARJ to A
  r.screen.push_snapshot();
  // The first Enter closes the duplicate box; Down then goes from GAME.ARJ, which is still in the
  // list, to NEW.ZIP.
  r.push({Event::named(Key::enter), Event::named(Key::down), Event::named(Key::f5), Event::named(Key::enter)});
  r.push({Event::named(Key::f10)});
  r.files(0, 1);  // A now holds NEW.ZIP and OFF.ZIP
  r.push({Event::named(Key::f5), Event::named(Key::down), Event::named(Key::enter)});  // OFF.ZIP to B
  r.run();
  EXPECT_EQ(box(r.shot(0)), "GAME.ARJ is a duplicate file and can`t be moved");

  // The refused upload keeps its place in the upload index, while NEW.ZIP has left it.
  EXPECT_EQ(keys(r.board, "UpLFILE.IDX"), Lines{"GAME.ARJ"});
  const db::FILEDATATYPE moved = record(r.board, up);
  // An upload entering an area takes today's date, whereas a download moved between areas keeps
  // its own, as the test above shows.
  EXPECT_EQ(moved.DATEKEY, db::today_packed());
  EXPECT_EQ(moved.AREAKEY[0], "A");
  EXPECT_EQ(keys(r.board, "KAVOFLA.IDX"), Lines{"NEW.ZIP"});
  EXPECT_EQ(keys(r.board, "KAVOFLB.IDX"), (Lines{"GAME.ZIP", "OFF.ZIP"}));
  EXPECT_EQ(keys(r.board, "KAVONBak.IDX"), (Lines{"GAME.ZIP", "NEW.ZIP", "OFF.ZIP"}));
  // One date key for each file that is in an area: GAME.ZIP, NEW.ZIP and OFF.ZIP. GAME.ARJ is
  // still an upload and has none.
  EXPECT_EQ(keys(r.board, "KAVODate.IDX", 5, true).size(), 3u);
  EXPECT_EQ(record(r.board, off).ONLINE, 'N');
  // Moving an off-line file changes its record and indexes alone, and must not make a file in the
  // target directory.
  EXPECT_FALSE(stdfs::exists(r.board.area_dir("B") + "/OFF.ZIP"));
  r.check();
}

// Each case spoils the target area in its own way; after the refusal the source file, its index
// entry and the database must be as they were.
TEST(MoveFiles, NothingIsLostWhenTheMoveCannotBeMade) {
  struct Case {
    std::string name;
    // Runs after the board is closed, so a setup that edits records has to open the board and
    // close it again itself.
    std::function<void(OpsRig&)> setup;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"B is A's directory spelt otherwise",
       [](OpsRig& r) {
         r.board.reopen();
         db::AREADATATYPE b;
         db::get_record(r.board.db().areas, 3, b);
         // The added "/." leaves the directory the same but makes the two path strings differ, so
         // comparing the strings as they stand would miss that source and target are one place.
         b.PATH = r.board.area_dir("A") + "/.";
         db::put_record(r.board.db().areas, 3, b);
         r.board.close();
       },
       "To area is same as from area"},
      {"B is A's directory in other letters",
       [](OpsRig& r) {
         r.board.reopen();
         db::AREADATATYPE b;
         db::get_record(r.board.db().areas, 3, b);
         // Paths that differ only in letter case must count as the same area too.
         b.PATH = db::UPCASECOPY(r.board.area_dir("A"));
         db::put_record(r.board.db().areas, 3, b);
         r.board.close();
       },
       "To area is same as from area"},
      {"a stray file of that name in B",
       [](OpsRig& r) { testing_support::write_file(r.board.area_dir("B") + "/game.zip", "someone else's"); },
       "GAME.ZIP Move Failed"},
      {"B's directory is gone", [](OpsRig& r) { stdfs::remove_all(r.board.area_dir("B")); }, "GAME.ZIP Move Failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpsRig r;
    r.board.reopen();
    r.board.add_file({.name = "GAME.ZIP", .area = "A", .size = 5000});
    r.board.close();
    c.setup(r);
    r.files();
    r.push({Event::named(Key::f5), Event::named(Key::down), Event::named(Key::enter)});
    r.screen.push_snapshot();
    r.run();
    EXPECT_EQ(box(r.shot(0)), c.message) << text(r.shot(0), 10, 0, 80);
    EXPECT_EQ(stdfs::file_size(r.board.area_dir("A") + "/GAME.ZIP"), 5000u);
    EXPECT_EQ(keys(r.board, "KAVOFLA.IDX"), Lines{"GAME.ZIP"});
    EXPECT_EQ(testing_support::check_database(r.board.dir()), Lines{});
    // The disk check is called with the names it has to pass over: the stray game.zip belongs to
    // no record and would otherwise be reported.
    EXPECT_EQ(r.board.disk_problems({"Files.BBS", "game.zip"}), Lines{});
  }
}

// Here the copy to B succeeds and only the removal of the source fails. The move then stands, and
// the user is told about the file left behind in A.
TEST(MoveFiles, ASourceThatWillNotGoIsSaid) {
  OpsRig r;
  r.board.reopen();
  const std::int32_t n = r.board.add_file({.name = "GAME.ZIP", .area = "A"});
  r.board.close();
  r.files();
  r.push({Event::named(Key::f5), Event::named(Key::down), Event::named(Key::enter)});
  r.screen.push_snapshot();
  {
    // The fault lasts only while the manager runs, so the checks below and the removal of the
    // test's directories work normally.
    platform::fs::ScopedFault stuck(platform::fs::FaultOp::remove, EACCES);
    r.run();
  }
  std::string shown = box(r.shot(0));
  // The path is long and its length depends on the temporary directory, so the box may break it at
  // any point. Blanks are taken out of both texts before they are compared.
  std::erase(shown, ' ');
  std::string want = r.board.area_dir("A") + "/GAME.ZIP Delete failed";
  std::erase(want, ' ');
  EXPECT_EQ(shown, want);
  EXPECT_EQ(record(r.board, n).AREAKEY[0], "B");  // the good copy is the file now
  EXPECT_TRUE(stdfs::exists(r.board.area_dir("B") + "/GAME.ZIP"));
  // Only the database is checked: the old copy still lies in A, where no record names it, and the
  // disk check would report that.
  EXPECT_EQ(testing_support::check_database(r.board.dir()), Lines{});
}

// A copy that runs out of space must remove its own work file and leave the source whole. The
// second call uses the same hidden name and succeeds, so the failed one left nothing in its way.
TEST(DiskFiles, ACopyThatFailsMidwayLeavesNothing) {
  testing_support::TempDir dir;
  stdfs::create_directory(dir.path() + "/to");
  testing_support::write_file(dir.path() + "/big.zip", std::string(100000, 'x'));
  // The work copy lies in the target's own directory, so giving it the final name is a rename
  // within one file system.
  const std::string hidden = dir.path() + "/to/.kavo-move-BIG.ZIP";
  {
    platform::fs::ScopedFault full(platform::fs::FaultOp::write, ENOSPC, 1);
    EXPECT_FALSE(copy_into_place(dir.path() + "/big.zip", hidden, dir.path() + "/to/BIG.ZIP", false));
  }
  EXPECT_TRUE(stdfs::is_empty(dir.path() + "/to"));
  EXPECT_EQ(stdfs::file_size(dir.path() + "/big.zip"), 100000u);
  EXPECT_TRUE(copy_into_place(dir.path() + "/big.zip", hidden, dir.path() + "/to/BIG.ZIP", false));
  EXPECT_EQ(testing_support::read_file(dir.path() + "/to/BIG.ZIP"), std::string(100000, 'x'));
  EXPECT_FALSE(stdfs::exists(hidden));
}

// Runs one rename per case on a fresh board. A refused name must leave the record, the indexes and
// the file on disk unchanged; an accepted one must reach all of them.
TEST(RenameFile, NamesRefusedAndAccepted) {
  struct Case {
    std::string typed;
    std::string message;   // empty: renamed
    std::string on_disk;   // the name the file has afterwards
  };
  // The first row shows that typed names are upcased and that a file's own record is no clash:
  // GAME.ARJ shares its base with GAME.ZIP, the file being renamed. TOOL.ARJ is refused because
  // TOOL.ZIP, another record, has that base in area B.
  const std::vector<Case> cases = {
      {"game.arj", "", "GAME.ARJ"},
      {"GAMES", "File name must have an extension", "GAME.ZIP"},
      {"GAMES.", "File name must have an extension", "GAME.ZIP"},
      {"TOOLONGNAM.Z", "Invalid FileName", "GAME.ZIP"},
      {"ABCDEFGHI.Z", "Invalid FileName", "GAME.ZIP"},  // a 9-character base
      {"ABCDEFGH.ZIP", "", "ABCDEFGH.ZIP"},
      {"A+B.ZIP", "Invalid FileName", "GAME.ZIP"},
      {"TOOL.ARJ", "File TOOL.ARJ.* Exists In Area Files of area B", "GAME.ZIP"},
      {"LOOSE.ZIP", " Rename failed", "GAME.ZIP"},  // a file of that name on disk only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    OpsRig r;
    r.board.reopen();
    // The cross reference X puts the name in a further area index, so an accepted rename has to
    // change the keys of A, of X and of KAVONBak.IDX.
    const std::int32_t n = r.board.add_file({.name = "GAME.ZIP", .area = "A", .xrefs = {"X"}});
    r.board.add_file({.name = "TOOL.ZIP", .area = "B"});
    r.board.close();
    // The stray is in lower case while the case types LOOSE.ZIP. The rename must notice it all the
    // same, since on a case-sensitive disk a plain rename would succeed beside it.
    testing_support::write_file(r.board.area_dir("A") + "/loose.zip", "stray");
    r.files();
    r.command('n');
    // Twelve deletes clear the longest name of the form 8 + 1 + 3 characters.
    r.push(typed(c.typed, 12));
    r.push({Event::named(Key::enter)});
    r.screen.push_snapshot();
    r.run();
    if (c.message.empty()) {
      EXPECT_EQ(record(r.board, n).FILENAM, c.on_disk);
      EXPECT_EQ(keys(r.board, "KAVOFLA.IDX"), Lines{c.on_disk});
      EXPECT_EQ(keys(r.board, "KAVOFLX.IDX"), Lines{c.on_disk});
      EXPECT_EQ(keys(r.board, "KAVONBak.IDX"), (Lines{c.on_disk, "TOOL.ZIP"}));
    } else {
      const std::string shown = box(r.shot(0));
      // Compares only the end of the box, because a path can stand before the message. For "
      // Rename failed" the leading blank is dropped, which leaves 13 characters, so the last 13 of
      // the box must match. The std::min keeps the start at 0 when the box is shorter than the
      // message, where the subtraction would wrap round and substr would throw.
      EXPECT_EQ(shown.substr(shown.size() - std::min(shown.size(), c.message.size() - (c.message[0] == ' ' ? 1 : 0))),
                c.message.substr(c.message[0] == ' ' ? 1 : 0));
      EXPECT_EQ(record(r.board, n).FILENAM, "GAME.ZIP");
    }
    EXPECT_TRUE(stdfs::exists(r.board.area_dir("A") + "/" + c.on_disk));
    EXPECT_EQ(testing_support::read_file(r.board.area_dir("A") + "/loose.zip"), "stray");  // never replaced
    EXPECT_EQ(testing_support::check_database(r.board.dir()), Lines{});
    EXPECT_EQ(r.board.disk_problems({"Files.BBS", "loose.zip"}), Lines{});
  }
}

// The name is valid and free, so the refusal comes from the disk alone. The record must not take
// the new name unless the file did.
TEST(RenameFile, ARenameTheDiskRefusesChangesNothing) {
  OpsRig r;
  r.board.reopen();
  const std::int32_t n = r.board.add_file({.name = "GAME.ZIP", .area = "A"});
  r.board.close();
  r.files();
  r.command('n');
  r.push(typed("NEW.ZIP", 12));
  r.push({Event::named(Key::enter)});
  r.screen.push_snapshot();
  {
    platform::fs::ScopedFault refused(platform::fs::FaultOp::rename, EACCES);
    r.run();
  }
  // Takes out the blanks, so that the place where the box wraps the long path does not matter.
  const auto unwrapped = [](std::string t) {
    std::erase(t, ' ');
    return t;
  };
  EXPECT_EQ(unwrapped(box(r.shot(0))), unwrapped(r.board.area_dir("A") + "/GAME.ZIP Rename failed"));
  EXPECT_EQ(record(r.board, n).FILENAM, "GAME.ZIP");
  r.check();
}

// The new text is a new chain the record switches to, the old chain is
// released: a power cut in between finds the old description or the new
// one whole, never a mix.
TEST(EditDescription, ANewChainReplacesTheOldOneWhichIsReleased) {
  OpsRig r;
  r.board.reopen();
  const std::int32_t n = r.board.add_file({.name = "GAME.ZIP", .area = "A", .description = {"One", "two", "three"}});
  r.board.close();
  const std::int32_t old_head = record(r.board, n).DESCRECNUM;
  r.board.reopen();
  // The old record numbers have to be collected before the edit: once the record points to the new
  // chain, nothing leads to them any more.
  const std::vector<std::int32_t> old_chain = db::description_chain(r.board.db().descs, old_head);
  r.board.close();
  ASSERT_EQ(old_chain.size(), 3u);
  r.files();
  r.command('e');
  // The 250 deletes are far more than the old three lines need, so none of the old text remains in
  // the field.
  r.push(typed("Thirty characters of new text", 250));
  r.push({Event::named(Key::enter)});
  r.run();
  const std::int32_t head = record(r.board, n).DESCRECNUM;
  r.board.reopen();
  EXPECT_EQ(db::description_texts(r.board.db().descs, head), Lines{"Thirty characters of new text"});
  const std::vector<bool> free = db::free_records(r.board.db().descs);
  // The flags are indexed by record number. That all three old records are free also shows that
  // the new chain was not written over any of them.
  for (std::int32_t old : old_chain) EXPECT_TRUE(free[static_cast<std::size_t>(old)]) << old;
  r.board.close();
  r.check();
}

// A date that is taken must arrive in three places, the record, the date index and the stamp of
// the file on disk. A refused one must leave all three at the old date.
TEST(ChangeFileDate, TypedDatesAndTheirChecks) {
  struct Case {
    std::string typed;
    std::string message;
    int year, month, day;  // the date afterwards
  };
  const platform::LocalDateTime today = platform::now();
  // 1994-06-15 is the date the board builder gives the file, so it is what a refused entry leaves.
  // Two-digit years from 80 to 99 belong to the 1900s and lower ones to the 2000s: 80 gives 1980,
  // 00 gives 2000 and 79 would give 2079. Month and day need two digits, which is why 1/2/93
  // fails, and 02/30 fails because there is no such day. An empty entry means today.
  const std::vector<Case> cases = {
      {"13/01/93", "Bad Date Entered", 1994, 6, 15},
      {"1/2/93", "Bad Date Entered", 1994, 6, 15},
      {"02/30/94", "Bad Date Entered", 1994, 6, 15},
      {"01/15/25", "", 2025, 1, 15},
      {"12/31/85", "", 1985, 12, 31},
      {"01/15/80", "", 1980, 1, 15},
      {"12/31/99", "", 1999, 12, 31},
      {"01/03/00", "", 2000, 1, 3},
      {"01/03/27", "", 2027, 1, 3},
      {"01/03/79", "Bad Date Entered", 1994, 6, 15},  // 2079: past the last year a date check takes
      {"01/03/2027", "", 2027, 1, 3},
      {"06/30/1999", "", 1999, 6, 30},
      {"", "", today.year, today.month, today.day},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    OpsRig r;
    r.board.reopen();
    const std::int32_t n = r.board.add_file({.name = "GAME.ZIP", .area = "A"});
    r.board.close();
    r.files();
    r.command('d');
    // Nothing is cleared first, as the field opens empty; for the empty case Enter alone is
    // pressed.
    r.push(typed(c.typed));
    r.push({Event::named(Key::enter)});
    r.screen.push_snapshot();
    r.run();
    if (!c.message.empty()) {
      EXPECT_EQ(box(r.shot(0)), c.message);
    }
    const auto want = db::PACKEDDATE(static_cast<std::uint16_t>(c.year), static_cast<std::uint16_t>(c.month),
                                     static_cast<std::uint16_t>(c.day));
    EXPECT_EQ(record(r.board, n).DATEKEY, want);
    EXPECT_EQ(keys(r.board, "KAVODate.IDX", 5, true), Lines{db::date_key(want)});
    StampTime t{0, 0, 0};
    ASSERT_TRUE(read_file_stamp(r.board.area_dir("A") + "/GAME.ZIP", t));
    // Both sides are packed the same way; 2025-01-15, for example, becomes 20250115.
    EXPECT_EQ(t.year * 10000 + t.month * 100 + t.day, c.year * 10000 + c.month * 100 + c.day);
    r.check();
  }
}

// An upload has no key in the date index. Changing its date must alter the record without adding
// one.
TEST(ChangeFileDate, AnUploadsDateLeavesTheDateIndexAlone) {
  OpsRig r;
  r.board.reopen();
  const std::int32_t n = r.board.add_file({.name = "UP.ZIP", .area = ""});
  r.board.close();
  testing_support::write_file(r.board.upload_dir() + "/Files.BBS", "");
  r.push({Event::named(Key::f2)});
  r.command('d');
  r.push(typed("03/05/91"));
  r.push({Event::named(Key::enter)});
  r.run();
  EXPECT_EQ(record(r.board, n).DATEKEY, db::PACKEDDATE(1991, 3, 5));
  EXPECT_EQ(keys(r.board, "KAVODate.IDX", 5, true), Lines{});
  r.check();
}

// Kills three kinds of file in one session: a download with a cross reference, one on a backup
// disk that cannot be supplied, and an upload whose file is already missing.
TEST(KillFile, DownloadsUploadsAndBackedUpFiles) {
  OpsRig r;
  r.board.reopen();
  r.board.add_file({.name = "GONE.ZIP", .area = "A", .xrefs = {"X"}, .description = {"one", "two"}});
  r.board.add_file({.name = "KEEP.ZIP", .area = "A"});
  const std::int16_t disk = r.board.add_backup_disk(4, 100000);
  r.board.add_file({.name = "ONDISK.ZIP", .area = "B", .backup_disk = disk});
  r.board.add_file({.name = "VANISH.ZIP", .area = "", .on_disk = false});
  r.board.close();
  testing_support::write_file(r.board.upload_dir() + "/Files.BBS", "");
  r.files();
  r.command('k');
  r.screen.push_snapshot();
  // Alt-Y confirms the kill of GONE.ZIP, the first in the list. Left, Down and Enter then go back
  // to the areas and open B.
  r.push({Event::alt_key('Y'), Event::named(Key::left), Event::named(Key::down), Event::named(Key::enter)});
  r.command('k');
  r.push({Event::alt_key('Y')});
  r.screen.push_snapshot();
  r.push({Event::alt_key('N'), Event::named(Key::f10), Event::named(Key::f2)});  // the disk is not at hand
  r.command('k');
  r.push({Event::alt_key('Y')});  // no question about the vanished file
  r.screen.push_snapshot();
  r.run();
  EXPECT_EQ(box(r.shot(0)).substr(0, 7), "Remove ");
  // Group 4 and the first disk in it make up the label 04-00001.
  EXPECT_EQ(box(r.shot(1)), "Place Backup Disk04-00001 in Drive A:");
  // The snapshot shows the empty upload list, so the record of VANISH.ZIP went without a complaint
  // about its missing file.
  EXPECT_EQ(box(r.shot(2)), "**** The Upload File Area is Empty * Press F10");  // no question came
  EXPECT_FALSE(stdfs::exists(r.board.area_dir("A") + "/GONE.ZIP"));
  EXPECT_EQ(keys(r.board, "KAVOFLA.IDX"), Lines{"KEEP.ZIP"});
  EXPECT_EQ(keys(r.board, "KAVOFLX.IDX"), Lines{});
  // Answering No to the request for the disk keeps the record, as the file on that disk could not
  // be deleted.
  EXPECT_EQ(keys(r.board, "KAVOFLB.IDX"), Lines{"ONDISK.ZIP"});
  EXPECT_EQ(keys(r.board, "UpLFILE.IDX"), Lines{});
  // ONDISK.ZIP is absent because it is on a backup disk; this index holds the files in areas that
  // are not on one yet.
  EXPECT_EQ(keys(r.board, "KAVONBak.IDX"), Lines{"KEEP.ZIP"});
  r.check();
}

// A record has six area slots: the home area and up to five references. The test fills the last
// one, tries one more, then cuts from the middle.
TEST(ReferenceAreas, AddUpToFiveAndCutFromTheMiddle) {
  OpsRig r;
  r.board.reopen();
  for (const char* x : {"X2", "X3", "X4", "X5", "X6"}) r.board.add_xref_area(x);
  const std::int32_t n = r.board.add_file({.name = "GAME.ZIP", .area = "A", .xrefs = {"X", "X2", "X3", "X4"}});
  r.board.close();
  r.files();
  r.command('a');  // the reference areas: X, X2 ... X6; X5 is the fifth
  r.push({Event::named(Key::down), Event::named(Key::down), Event::named(Key::down), Event::named(Key::down),
          Event::named(Key::enter)});
  r.command('a');
  r.push({Event::named(Key::enter)});
  r.screen.push_snapshot();
  r.push({Event::named(Key::enter)});
  r.command('c');  // cut X2, slot 3
  // The cut list shows the file's references without the home area, so one Down from X reaches X2,
  // which is the third slot of the record.
  r.push({Event::named(Key::down), Event::named(Key::enter)});
  r.run();
  EXPECT_EQ(box(r.shot(0)), "Maximum Reference areas are already assigned");
  // The later references move up to close the gap, leaving the empty slot at the end.
  EXPECT_EQ(record(r.board, n).AREAKEY, (std::array<std::string, 6>{"A", "X", "X3", "X4", "X5", ""}));
  EXPECT_EQ(keys(r.board, "KAVOFLX2.IDX"), Lines{});
  EXPECT_EQ(keys(r.board, "KAVOFLX5.IDX"), Lines{"GAME.ZIP"});
  r.check();
}

TEST(DescriptionCase, FirstLettersOfWordsStay) {
  // The D stays lower-cased because only a blank starts a new word; after a hyphen the word goes
  // on.
  EXPECT_EQ(lower_description_case("NEW 3-D GAME"), "New 3-d Game");
  EXPECT_EQ(lower_description_case("GREAT GAME V1.0"), "Great Game V1.0");
  // The literal is split because B and C are hex digits and would otherwise be read as part of the
  // \x8E escape. The byte 0x8E counts as the first letter of the word, so both letters after it
  // are lowered.
  EXPECT_EQ(lower_description_case("\x8E" "BC"), "\x8E" "bc");
  OpsRig r;
  r.board.reopen();
  const std::int32_t n = r.board.add_file({.name = "GAME.ZIP", .area = "A", .description = {"NEW 3-D GAME", "OK"}});
  r.board.close();
  r.files();
  r.command('l');
  r.command('u');
  // The trailing blanks are typed on purpose: the stored name must come out without them.
  r.push(typed("Ann Other   ", 35));
  r.push({Event::named(Key::enter)});
  r.run();
  const db::FILEDATATYPE f = record(r.board, n);
  EXPECT_EQ(f.UPLOADEDBY, "Ann Other");
  r.board.reopen();
  EXPECT_EQ(db::description_texts(r.board.db().descs, f.DESCRECNUM), (Lines{"New 3-d Game", "Ok"}));
  r.board.close();
  r.check();
}

// The upload selector's Describe from FILE_ID.DIZ: the tagged uploads with
// a stand-in description take their archive's text; a real description, or
// an upload not tagged, stays.
TEST(DescribeFromDiz, TaggedUploadsWithAStandInTakeTheirArchivesText) {
  OpsRig r;
  r.board.reopen();
  const std::int32_t a = r.board.add_file({.name = "A.ZIP", .area = "", .description = {"Not provided by user"}});
  const std::int32_t b = r.board.add_file({.name = "B.ZIP", .area = "", .description = {"Not provided by user"}});
  const std::int32_t c = r.board.add_file({.name = "C.ZIP", .area = "", .description = {"The sysop's own words"}});
  r.board.close();
  testing_support::TempDir src;
  testing_support::write_file(src.path() + "/FILE_ID.DIZ", "A fine game\r\nfor two players\r\n");
  for (const char* name : {"A.ZIP", "B.ZIP", "C.ZIP"}) {
    // The builder's own file has to go first, since zip would try to update an existing file of
    // that name, and that file is no archive.
    stdfs::remove(r.board.upload_dir() + "/" + name);
    const std::string zip = "cd " + src.path() + " && zip -q " + r.board.upload_dir() + "/" + name + " FILE_ID.DIZ";
    ASSERT_EQ(std::system(zip.c_str()), 0);
  }
  testing_support::write_file(r.board.upload_dir() + "/Files.BBS", "");
  // Blank, two Downs and a blank tag A.ZIP and C.ZIP and pass over B.ZIP. So B tests the missing
  // tag and C the real description, each with the other condition met.
  r.push({Event::named(Key::f2), Event::character(' '), Event::named(Key::down), Event::named(Key::down),
          Event::character(' ')});
  r.command('z');
  r.screen.push_snapshot();
  r.push({Event::named(Key::enter)});
  r.run();
  // Two uploads are tagged but the count is 1, because C.ZIP keeps its own words and is not
  // counted.
  EXPECT_EQ(box(r.shot(0)), "1 file(s) described from FILE_ID.DIZ");
  // The three heads are fetched before the reopen below, because record() closes the board each
  // time.
  const std::int32_t heads[] = {record(r.board, a).DESCRECNUM, record(r.board, b).DESCRECNUM,
                                record(r.board, c).DESCRECNUM};
  r.board.reopen();
  const auto lines = [&](std::int32_t head) { return db::description_texts(r.board.db().descs, head); };
  EXPECT_EQ(lines(heads[0]), (Lines{"A fine game", "for two players"}));
  EXPECT_EQ(lines(heads[1]), Lines{"Not provided by user"});
  EXPECT_EQ(lines(heads[2]), Lines{"The sysop's own words"});
  r.board.close();
  // The disk check is left out: the archives were made after the records, so their sizes need not
  // agree with them.
  EXPECT_EQ(testing_support::check_database(r.board.dir()), Lines{});
}

}  // namespace
}  // namespace manager
