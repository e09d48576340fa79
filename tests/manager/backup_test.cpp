// Floppy backups on FAT images through mtools, headless: the blank disk and
// best fit, the margins and refusals, the faults that must leave nothing
// catalogued, the removal of a copy and the kill, off line and back.

#include <gtest/gtest.h>

#include <filesystem>

#include "database/dateunit.h"
#include "database/db_files.h"
#include "database/index_rebuild.h"
#include "database/key_edits.h"
#include "database/record_io.h"
#include "manager/backup_ops.h"
#include "tests/support/run_program.h"
#include "tests/manager/manager_rig.h"
#include "tests/support/floppy.h"
#include "tests/support/storage_support.h"

namespace manager {
namespace {

namespace stdfs = std::filesystem;
namespace db = database;
using platform::term::Event;
using platform::term::Key;
using Lines = std::vector<std::string>;

// A board with area G of backup group 3 (its empty catalogue made) and a
// floppy drive A:.
struct BackupRig : OpsRig {
  // The catalogue is a pair, the data file and its index, and both are made here so that a test
  // can start with no disks and still read them through disk() and disk_keys().
  BackupRig() {
    board.reopen();
    board.add_area("G", 10, 3);
    board.close();
    storage::DATAFILE cat;
    storage::MAKEFILE(cat, board.path("KAVOBk03.DAT"), db::BACKUPDISKTYPE::kRecordLength);
    // MAKEFILE leaves the file open; it is closed because the manager and disk() open it again by
    // its path.
    storage::CLOSEFILE(cat);
    db::make_empty_index(board.dir(), "KAVOBk03.IDX", db::IndexKind::backup_disks);
  }
  // Adds a file to area G and returns its record number. The default disk -1 means not backed up,
  // which also puts the name into KAVONBak.IDX; a positive number is the catalogued disk that
  // holds the copy. Only the database learns of that copy: a test that needs it on the floppy has
  // to put it there.
  std::int32_t file(const std::string& name, std::int64_t size, std::int16_t disk = -1) {
    board.reopen();
    const std::int32_t r = board.add_file({.name = name, .area = "G", .size = size,
                                           .description = {"first line", "second line"}, .backup_disk = disk});
    board.close();
    return r;
  }
  // Opens the board for one read and closes it again, so it can be called before or after run()
  // without leaving files open.
  db::FILEDATATYPE record(std::int32_t r) {
    board.reopen();
    db::FILEDATATYPE f;
    db::get_record(board.db().files, r, f);
    board.close();
    return f;
  }
  // The disk's number is its record number in the group's catalogue, so disk(1) is the record of
  // KV_03-00001.
  db::BACKUPDISKTYPE disk(int n) {
    storage::DATAFILE cat;
    storage::OPENFILE(cat, board.path("KAVOBk03.DAT"), db::BACKUPDISKTYPE::kRecordLength);
    db::BACKUPDISKTYPE d;
    db::get_record(cat, n, d);
    storage::CLOSEFILE(cat);
    return d;
  }
  // The keys are the disks' free space as text of seven digits, the same text as SPACEFREE. A key
  // that differs from its record would send the best fit to the wrong disk.
  Lines disk_keys() { return testing_support::index_keys(board.path("KAVOBk03.IDX"), 7, true); }
  // Reads through a drive of its own and not through the one the manager was given, so the answer
  // is what the image really holds.
  std::string label() { return platform::floppy::MtoolsDrive().read_label('A'); }
  // F6 into G's files (after A and B), `down` files on, F7.
  void backup(int down = 0) {
    files(2, down);
    push({Event::named(Key::f7)});
  }
  testing_support::FloppyDrive floppy;
};

// The manager on a board only to ask it about the disk in the drive.
struct ArchiveFreeRig {
  // Each call builds a fresh app on the same state. The screen and the clock are declared first
  // because the app is built on them and must be gone before they are.
  bool check_label(const std::string& gg, const std::string& serial) {
    platform::term::HeadlessScreen screen;
    platform::FakeClock clock{platform::LocalDateTime{}};
    TManagerApp app(screen, state, clock);
    return CHECKDISKLABEL(app, gg, serial);
  }
  ManagerState state;
};

// The dialog's row of what to insert.
std::string insert_line(const platform::term::CellBuffer& b) {
  // Row 10 of the dialog, 51 cells from column 14, without the blanks at its end. On a blank row
  // find_last_not_of gives npos, npos + 1 is 0, and the result is an empty string.
  std::string t = text(b, 10, 14, 51);
  return t.substr(0, t.find_last_not_of(' ') + 1);
}

// The whole way of a first backup: F7 opens the dialog, Enter starts the copy, and the second
// Enter closes the box that says how to label the floppy. The floppy, the file's record, the
// catalogue, its index and the list of files without a backup must then agree.
TEST(Backup, TheFirstBackupOfAGroupMakesDiskOne) {
  BackupRig r;
  const std::int32_t n = r.file("GAME.ZIP", 1000);
  r.floppy.insert(r.floppy.format("blank"));
  r.backup();
  r.screen.push_snapshot();
  r.push({Event::named(Key::enter)});
  r.screen.push_snapshot();
  r.push({Event::named(Key::enter)});
  r.run();
  EXPECT_EQ(insert_line(r.shot(0)), "Insert a Blank floppy in drive A: for Backup");
  EXPECT_NE(text(r.shot(0), 6, 12, 40).find("03/GAME.ZIP"), std::string::npos);
  EXPECT_EQ(box(r.shot(1)), "Label Disk KV_03-00001");
  EXPECT_EQ(r.label(), "KV_03-00001");
  // The name is padded to 14 columns, GAME.ZIP plus six blanks, and further description lines are
  // indented by the same 14.
  EXPECT_EQ(r.floppy.read("FILES.LST"),
            "BackUp Disk KV_03-00001 File List\r\n\r\nGAME.ZIP      first line\r\n              second line\r\n");
  EXPECT_EQ(r.floppy.read("GAME.ZIP"), std::string(1000, 'x'));
  const db::FILEDATATYPE f = r.record(n);
  EXPECT_EQ(f.BACKUPDISK, 1);
  EXPECT_EQ(f.BACKUPGROUP, 3);
  // The group's catalogue was empty, so the new disk takes record 1, and its first slot holds the
  // record number of the file.
  const db::BACKUPDISKTYPE d = r.disk(1);
  EXPECT_EQ(d.FILECOUNT, 1);
  EXPECT_EQ(d.FILERECNUM[0], n);
  EXPECT_EQ(r.disk_keys(), Lines{d.SPACEFREE});
  // The file has a backup now, so its name must have left the index of files without one.
  EXPECT_EQ(testing_support::index_keys(r.board.path("KAVONBak.IDX"), 12, false), Lines{});
  r.check();
}

// The disk with the least free space that still fits is chosen. A file needs its size plus 4608
// bytes: 40000 gives 44608, which fits on both disks, and 50000 is less than 200000, so disk 2 is
// asked for.
TEST(Backup, BestFitAndTheThreeMargins) {
  struct Case {
    std::vector<std::int64_t> disks;  // catalogued free bytes of disks 1, 2 ...
    std::int64_t size;
    std::string insert;  // what the dialog asks for
  };
  // The last two cases lie on either side of the limit: 45000 + 4608 is 49608, so 49000 free is
  // too little and exactly 49608 is enough.
  const std::vector<Case> cases = {
      {{200000, 50000}, 40000, "Insert Backup Disk Number KV_03-00002 in Drive A:"},
      {{49000}, 45000, "Insert a Blank floppy in drive A: for Backup"},  // 45000 + 4608 > 49000
      {{49608}, 45000, "Insert Backup Disk Number KV_03-00001 in Drive A:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.insert);
    BackupRig r;
    r.board.reopen();
    for (std::int64_t free : c.disks) r.board.add_backup_disk(3, free);
    r.board.close();
    r.file("GAME.ZIP", c.size);
    r.backup();
    r.screen.push_snapshot();
    // The dialog is left with Esc, so no floppy has to be in the drive; the test is about the
    // choice alone.
    r.push({Event::named(Key::esc)});
    r.run();
    EXPECT_EQ(insert_line(r.shot(0)), c.insert);
  }
}

TEST(Backup, ToTheDiskTheCatalogueChose) {
  BackupRig r;
  r.board.reopen();
  r.board.add_backup_disk(3, 200000);
  r.board.add_backup_disk(3, 50000);
  r.board.close();
  const std::int32_t n = r.file("GAME.ZIP", 40000);
  // The label has to be that of disk 2, the better fit for 40000 bytes, or the backup would be
  // halted for a wrong disk.
  r.floppy.insert(r.floppy.format("two", "KV_03-00002"));
  r.backup();
  r.push({Event::named(Key::enter)});
  r.run();
  EXPECT_EQ(r.record(n).BACKUPDISK, 2);
  const db::BACKUPDISKTYPE d = r.disk(2);
  EXPECT_EQ(d.FILECOUNT, 1);
  EXPECT_EQ(d.FILERECNUM[0], n);
  // Measured on the disk after the copy, before FILES.LST took its cluster.
  const std::int64_t now_free = platform::floppy::MtoolsDrive().free_bytes('A');
  // SPACEFREE is text and is turned into a number first. It may exceed what is free now by what
  // FILES.LST took afterwards, for which 1024 bytes are allowed.
  EXPECT_GE(std::stoll(d.SPACEFREE), now_free);
  EXPECT_LE(std::stoll(d.SPACEFREE), now_free + 1024);
  EXPECT_NE(r.floppy.read("FILES.LST").find("GAME.ZIP      first line"), std::string::npos);
  r.check();
}

// With a disk in the catalogue the dialog wants that disk, and with `disks` empty it wants a blank
// one, so the same table covers both kinds of refusal. After each of them the catalogue has the
// same bytes and the file is still listed as not backed up.
TEST(Backup, RefusalsChangeNothing) {
  struct Case {
    std::string name;
    std::vector<std::int64_t> disks;
    std::int64_t size;
    // An empty string formats the floppy without a label, which is not the same as "-".
    std::string image_label;  // "-": no disk in the drive
    int image_kb;
    bool image_has_file;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"the wrong disk", {100000}, 1000, "KV_03-00009", 1440, false,
       "Wrong Disk, Process Halted,  Disk number KV_03-00001 was required"},
      {"no disk at all", {100000}, 1000, "-", 0, false,
       "Wrong Disk, Process Halted,  Disk number KV_03-00001 was required"},
      {"a blank disk with files", {}, 1000, "", 1440, true, "A Blank Disk is Required"},
      {"a blank disk with a backup label", {}, 1000, "KV_07-00003", 1440, false, "A Blank Disk is Required"},
      {"a blank disk too small", {}, 400000, "", 360, false, "A Disk larger than the file is Required"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BackupRig r;
    r.board.reopen();
    for (std::int64_t free : c.disks) r.board.add_backup_disk(3, free);
    r.board.close();
    r.file("GAME.ZIP", c.size);
    if (c.image_label != "-") {
      // The 360 KB image has at most 368640 bytes, so the file of 400000 cannot fit even on an
      // empty one.
      const std::string image = r.floppy.format("disk", c.image_label, c.image_kb);
      r.floppy.insert(image);
      if (c.image_has_file) {
        testing_support::write_file(r.board.bbs_dir() + "/OLD.TXT", "old");
        // Put on the floppy straight through mtools before the manager starts, so that an
        // unlabelled disk is refused for its contents.
        platform::floppy::MtoolsDrive().copy_to('A', r.board.bbs_dir() + "/OLD.TXT", "OLD.TXT", false);
      }
    }
    // Read after the disks and the file were added, so that a difference can come only from the
    // backup itself.
    const auto before = testing_support::read_file(r.board.path("KAVOBk03.DAT"));
    r.backup();
    r.push({Event::named(Key::enter)});
    r.screen.push_snapshot();
    r.push({Event::named(Key::enter)});
    r.run();
    EXPECT_EQ(box(r.shot(0)), c.message);
    EXPECT_EQ(testing_support::read_file(r.board.path("KAVOBk03.DAT")), before);
    EXPECT_EQ(testing_support::index_keys(r.board.path("KAVONBak.IDX"), 12, false), Lines{"GAME.ZIP"});
  }
}

// The catalogue promises 1000000 bytes, so disk 1 is chosen for a file of 400000, but the floppy
// in the drive has 360 KB. The backup is refused, and the measured space replaces the wrong figure
// so that the next try does not choose this disk again.
TEST(Backup, ADiskWithLessRoomThanCataloguedIsCorrected) {
  BackupRig r;
  r.board.reopen();
  r.board.add_backup_disk(3, 1000000);
  r.board.close();
  const std::int32_t n = r.file("BIG.ZIP", 400000);
  r.floppy.insert(r.floppy.format("small", "KV_03-00001", 360));
  r.backup();
  r.push({Event::named(Key::enter)});
  r.screen.push_snapshot();
  r.run();
  EXPECT_EQ(box(r.shot(0)), "Sorry, KAVO choose a disk with inadaquate space, try again");
  const std::string measured = db::free_space_key(platform::floppy::MtoolsDrive().free_bytes('A'));
  EXPECT_EQ(r.disk(1).SPACEFREE, measured);
  // Exactly one key may be left: the old one of 1000000 has to go when the measured one is added.
  EXPECT_EQ(r.disk_keys(), Lines{measured});
  EXPECT_EQ(r.record(n).BACKUPDISK, -1);
}

// The faults come at different points of a backup. Before the disk has its final label nothing may
// stay behind, neither on the floppy nor in the database. A failure to write FILES.LST comes after
// the file was catalogued, so that backup stands.
TEST(Backup, FaultsLeaveNothingCatalogued) {
  struct Case {
    std::string name;
    std::function<void(testing_support::FaultyDrive&)> arm;
    std::string message;
    bool backed_up;
  };
  const std::vector<Case> cases = {
      {"the copy reads back otherwise", [](testing_support::FaultyDrive& d) { d.fail_read_back = true; },
       "Copy to Floppy Failed, Process Halted", false},
      {"the final label cannot be written",
       [](testing_support::FaultyDrive& d) {
         d.fail_label = true;
         d.labels_before_fault = 1;  // KV_NEW is written, the disk's own label is not
       },
       "Error Labeling Disk, Process Halted", false},
      {"FILES.LST cannot be written", [](testing_support::FaultyDrive& d) { d.fail_list = true; },
       "Error writing Files.Lst on A:\\", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BackupRig r;
    testing_support::FaultyDrive faulty;
    c.arm(faulty);
    // The rig holds only a pointer, so the faulty drive must live until run() has returned, and it
    // must be set before that call.
    r.drive = &faulty;
    const std::int32_t n = r.file("GAME.ZIP", 1000);
    r.floppy.insert(r.floppy.format("blank"));
    r.backup();
    r.push({Event::named(Key::enter)});
    r.screen.push_snapshot();
    r.push({Event::named(Key::enter), Event::named(Key::enter)});
    r.run();
    EXPECT_EQ(box(r.shot(0)), c.message);
    EXPECT_EQ(r.record(n).BACKUPDISK, c.backed_up ? 1 : -1);
    // A failed backup also has to take its copy off the floppy again, not just leave the records
    // alone.
    EXPECT_EQ(r.floppy.listing().find("GAME.ZIP") != std::string::npos, c.backed_up);
    r.board.reopen();
    storage::DATAFILE cat;
    storage::OPENFILE(cat, r.board.path("KAVOBk03.DAT"), db::BACKUPDISKTYPE::kRecordLength);
    // No record in use means that the blank disk was not entered in the catalogue, not even as an
    // empty one.
    EXPECT_EQ(storage::USEDRECS(cat), c.backed_up ? 1 : 0);
    storage::CLOSEFILE(cat);
    r.board.close();
    EXPECT_EQ(testing_support::check_database(r.board.dir()), Lines{});
  }
}

// One floppy goes through two commands: Alt-O d removes the copy and keeps the file, while Alt-F k
// kills the file and removes its copy as well. The floppy has the old form of label, DISK_3-12,
// which must be accepted for disk 12 of group 3.
TEST(Backup, DeleteTheCopyFromAnOldLabelAndKillABackedUpFile) {
  BackupRig r;
  r.board.reopen();
  // Twelve disks are added because the numbers count up from 1 and the label names the twelfth.
  for (int i = 0; i < 12; ++i) r.board.add_backup_disk(3, 500000);
  r.board.close();
  const std::int32_t kept = r.file("KEEP.ZIP", 1000, 12);
  const std::int32_t gone = r.file("GONE.ZIP", 1000, 12);
  r.floppy.insert(r.floppy.format("old", "DISK_3-12"));
  for (const char* name : {"KEEP.ZIP", "GONE.ZIP"}) {
    // The floppy copies are made by hand, since the records say that they are on disk 12 but
    // nothing has put them there yet.
    testing_support::write_file(r.board.bbs_dir() + "/" + name, std::string(1000, 'x'));
    platform::floppy::MtoolsDrive().copy_to('A', r.board.bbs_dir() + "/" + name, name, false);
  }
  // The list is in order of name, GONE.ZIP before KEEP.ZIP, so one step down reaches the second
  // and Home goes back to the first.
  r.files(2, 1);  // KEEP.ZIP
  r.push({Event::alt_key('O'), Event::character('d')});
  r.screen.push_snapshot();
  r.push({Event::named(Key::enter)});
  r.push({Event::named(Key::home), Event::alt_key('F'), Event::character('k'), Event::alt_key('Y')});  // GONE.ZIP
  r.screen.push_snapshot();
  r.push({Event::alt_key('Y')});
  r.run();
  // The dialog asks for the disk by the new form of label, though the floppy in the drive has the
  // old one.
  EXPECT_NE(insert_line(r.shot(0)).find("KV_03-00012"), std::string::npos);
  EXPECT_EQ(box(r.shot(1)), "Place Backup Disk03-00012 in Drive A:");
  EXPECT_EQ(r.record(kept).BACKUPDISK, -1);
  EXPECT_EQ(testing_support::index_keys(r.board.path("KAVOFLG.IDX"), 12, false), Lines{"KEEP.ZIP"});  // GONE.ZIP killed
  EXPECT_FALSE(stdfs::exists(r.board.area_dir("G") + "/GONE.ZIP"));
  EXPECT_EQ(r.floppy.listing().find(".ZIP"), std::string::npos) << r.floppy.listing();
  (void)gone;
  const db::BACKUPDISKTYPE d = r.disk(12);
  EXPECT_EQ(d.FILECOUNT, 0);  // the disk stays, empty
  // KEEP.ZIP has lost its copy and is back among the files to be backed up; GONE.ZIP no longer
  // exists and must not appear there.
  EXPECT_EQ(testing_support::index_keys(r.board.path("KAVONBak.IDX"), 12, false), Lines{"KEEP.ZIP"});
  r.check();
}

// GAME.ZIP goes off line, is refused to a command that needs it on line, and comes back from the
// floppy. NR.ZIP has no copy on a disk, and taking it off line would lose it, so that is refused.
TEST(Offline, TakeOfflineAndPutBack) {
  BackupRig r;
  r.board.reopen();
  r.board.add_backup_disk(3, 500000);
  r.board.close();
  const std::int32_t n = r.file("GAME.ZIP", 1000, 1);
  // -2 names no disk, just as -1 does not, so this file has nothing to be put back from.
  const std::int32_t nr = r.file("NR.ZIP", 1000, -2);
  r.floppy.insert(r.floppy.format("one", "KV_03-00001"));
  // The copy has the same 1000 bytes as the file in the area, because going off line compares the
  // two before the file is erased.
  testing_support::write_file(r.board.bbs_dir() + "/GAME.ZIP", std::string(1000, 'x'));
  platform::floppy::MtoolsDrive().copy_to('A', r.board.bbs_dir() + "/GAME.ZIP", "GAME.ZIP", false);
  r.files(2);  // GAME.ZIP
  r.push({Event::alt_key('O'), Event::character('t'), Event::alt_key('Y'), Event::alt_key('Y')});  // erase; the disk
  r.push({Event::alt_key('F'), Event::character('s')});
  r.screen.push_snapshot();
  r.push({Event::named(Key::enter), Event::alt_key('O'), Event::character('p')});
  r.screen.push_snapshot();
  // Alt-Y answers the prompt for the disk, and one step down moves from GAME.ZIP to NR.ZIP.
  r.push({Event::alt_key('Y'), Event::named(Key::down), Event::alt_key('O'), Event::character('t'),
          Event::alt_key('Y')});
  r.screen.push_snapshot();
  r.push({Event::named(Key::enter)});
  r.run();
  EXPECT_EQ(box(r.shot(0)), "File is not on line");
  EXPECT_EQ(box(r.shot(1)), "Place Backup Disk03-00001 in Drive A:");
  EXPECT_EQ(box(r.shot(2)), "First Backup this file");
  const db::FILEDATATYPE f = r.record(n);
  EXPECT_EQ(f.ONLINE, 'Y');
  // Putting a file back gives it the date of today as its DATEKEY.
  EXPECT_EQ(f.DATEKEY, db::today_packed());
  // The area's file had been erased, so these bytes can only have come from the floppy.
  EXPECT_EQ(testing_support::read_file(r.board.area_dir("G") + "/GAME.ZIP"), std::string(1000, 'x'));
  EXPECT_EQ(r.record(nr).ONLINE, 'Y');
  r.check();
}

// A file may be erased from its area only when the right disk holds an equal copy, and may be put
// back only from the right disk and to a free name. In each case the record and the files have to
// stay as they were.
TEST(Offline, NothingGoesOffLineOrComesBackFromTheWrongDisk) {
  struct Case {
    std::string name;
    std::string label;       // of the disk in the drive
    std::string floppy_copy; // what the disk holds as GAME.ZIP
    char command;            // 't' take offline, 'p' put back
    std::string message;
    std::string in_the_way{};  // a file at the area's name before a put back
  };
  const std::vector<Case> cases = {
      {"take offline, wrong disk", "KV_03-00002", std::string(1000, 'x'), 't',
       "Wrong Disk, OffLine Halted,  Disk number KV_03-00001 was required"},
      {"take offline, a copy that differs", "KV_03-00001", std::string(1000, 'y'), 't',
       "Backup copy differs, OffLine Halted"},
      {"put back, wrong disk", "KV_03-00002", std::string(1000, 'x'), 'p',
       "Wrong Disk, Restore Halted,  Disk number KV_03-00001 was required"},
      {"put back, old label of another disk", "DISK_3-12", std::string(1000, 'x'), 'p',
       "Wrong Disk, Restore Halted,  Disk number KV_03-00001 was required"},
      {"put back over a file that is there", "KV_03-00001", std::string(1000, 'x'), 'p', "@ exists", "in the way"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BackupRig r;
    r.board.reopen();
    r.board.add_backup_disk(3, 500000);
    r.board.close();
    const std::int32_t n = r.file("GAME.ZIP", 1000, 1);
    // A put back starts from a file that is off line, so that state is made by hand: the file is
    // removed from the area and the record is set to 'N'.
    if (c.command == 'p') {
      stdfs::remove(r.board.area_dir("G") + "/GAME.ZIP");
      r.board.reopen();
      db::FILEDATATYPE f;
      db::get_record(r.board.db().files, n, f);
      f.ONLINE = 'N';
      db::put_record(r.board.db().files, n, f);
      r.board.close();
    }
    const std::string area_copy = r.board.area_dir("G") + "/GAME.ZIP";
    // Written after the removal above, which would otherwise take this file away again.
    if (!c.in_the_way.empty()) testing_support::write_file(area_copy, c.in_the_way);
    r.floppy.insert(r.floppy.format("disk", c.label));
    testing_support::write_file(r.board.bbs_dir() + "/GAME.ZIP", c.floppy_copy);
    platform::floppy::MtoolsDrive().copy_to('A', r.board.bbs_dir() + "/GAME.ZIP", "GAME.ZIP", false);
    r.files(2);
    r.push({Event::alt_key('O'), Event::character(c.command), Event::alt_key('Y')});
    // Taking off line asks twice, about the erasing and about the disk; putting back asks once.
    if (c.command == 't') r.push({Event::alt_key('Y')});
    r.screen.push_snapshot();
    r.push({Event::named(Key::enter)});
    r.run();
    // "@" stands for the file's own path as the record names it; the box
    // wraps so long a line where it must.
    std::string message = c.message, shown = box(r.shot(0));
    // The path is known only after the run, so it replaces the "@" here. The blanks are removed
    // from both texts, because the place where the box wraps depends on the length of the path.
    if (message[0] == '@') {
      message.replace(0, 1, r.state.current.path);
      std::erase(message, ' ');
      std::erase(shown, ' ');
    }
    EXPECT_EQ(shown, message);
    // The refusal leaves the field at its start value: 'Y' for a file that was to go off line, 'N'
    // for one that was to come back.
    EXPECT_EQ(r.record(n).ONLINE, c.command == 't' ? 'Y' : 'N');
    if (c.in_the_way.empty()) {
      // The file is still in the area after a refused take offline, and still absent after a
      // refused put back.
      EXPECT_EQ(stdfs::exists(area_copy), c.command == 't');
    } else {
      EXPECT_EQ(testing_support::read_file(area_copy), c.in_the_way);  // never replaced
      stdfs::remove(area_copy);  // the stray the sysop must look at, not the database's
    }
    r.check();
  }
}

// Tests the comparison of labels alone, with no dialog and no board, on floppies that differ in
// nothing but the label.
TEST(Backup, TheLabelsOfADisk) {
  struct Case {
    std::string label, gg, serial;
    bool is_it;
  };
  // The old form has no leading zeros, so DISK_3-12 is group 03 and serial 00012. The whole number
  // has to match: both DISK_3-123 and DISK_3-1 are refused for 00012, though one begins with 12
  // and 12 begins with the other.
  const std::vector<Case> cases = {
      {"KV_03-00012", "03", "00012", true},  {"DISK_3-12", "03", "00012", true},
      {"DISK_3-123", "03", "00012", false},  {"DISK_3-1", "03", "00012", false},
      {"KV_03-00012", "03", "00001", false}, {"", "03", "00012", false},
      {"DISK_10-7", "10", "00007", true},    {"DISK_3-0", "03", "00000", true},
  };
  testing_support::FloppyDrive floppy;
  ArchiveFreeRig r;
  for (const Case& c : cases) {
    // `c` refers into the vector, so its address minus the start is the number of the case, and
    // the images are named l0 to l7.
    floppy.insert(floppy.format("l" + std::to_string(&c - cases.data()), c.label));
    EXPECT_EQ(r.check_label(c.gg, c.serial), c.is_it) << c.label << " for " << c.gg << "-" << c.serial;
  }
}

// Disk 2 has less free space than disk 1 and would be the best fit for 5000 bytes, but a floppy
// can hold a name only once and it already has a README.TXT. Disk 1 has 20 files, so this one
// becomes its last.
TEST(Backup, TheTwentyFirstFileFillsADiskAndANameOnADiskIsPassedOver) {
  BackupRig r;
  r.board.reopen();
  r.board.add_area("H", 10, 3);
  const std::int16_t one = r.board.add_backup_disk(3, 900000);
  // The names run from F10.ZIP to F29.ZIP, 20 in all, each recorded as being on disk 1.
  for (int i = 0; i < 20; ++i) r.board.add_file({.name = "F" + std::to_string(10 + i) + ".ZIP", .area = "G", .backup_disk = one});
  const std::int16_t two = r.board.add_backup_disk(3, 800000);
  r.board.add_file({.name = "README.TXT", .area = "G", .backup_disk = two});
  r.board.close();
  // A README.TXT of area H: disk 2 holds G's README.TXT, so disk 1 is the one.
  const std::int32_t readme = [&] {
    r.board.reopen();
    const std::int32_t n = r.board.add_file({.name = "README.TXT", .area = "H", .size = 5000});
    r.board.close();
    return n;
  }();
  r.floppy.insert(r.floppy.format("one", "KV_03-00001"));
  r.files(3);  // H, after A, B and G
  r.push({Event::named(Key::f7)});
  r.screen.push_snapshot();
  r.push({Event::named(Key::enter)});
  r.run();
  EXPECT_EQ(insert_line(r.shot(0)), "Insert Backup Disk Number KV_03-00001 in Drive A:");
  EXPECT_EQ(r.record(readme).BACKUPDISK, 1);
  EXPECT_EQ(r.disk(1).FILECOUNT, 21);
  // With 21 files the disk is entered as having no free space, whatever the floppy still has, so a
  // later best fit passes it over.
  EXPECT_EQ(r.disk(1).SPACEFREE, "0000000");
}

// The floppy has plenty of free bytes but no free entry in its root directory, so the check for
// space passes and the copy itself fails. Both ways are run, to a blank disk and to one already in
// the catalogue, as they end with different messages.
TEST(Backup, ARootWithNoRoomLeftFailsTheCopyAndCataloguesNothing) {
  for (const bool blank : {true, false}) {
    SCOPED_TRACE(blank ? "blank disk" : "disk 1");
    BackupRig r;
    if (!blank) {
      r.board.reopen();
      r.board.add_backup_disk(3, 900000);
      r.board.close();
    }
    const std::int32_t n = r.file("GAME.ZIP", 1000);
    r.floppy.insert(r.floppy.format("full", blank ? "" : "KV_03-00001", 1440));
    // -r 16 leaves 16 root entries; hidden files take them all but none the
    // blank test sees.
    const std::string image = r.floppy.format("root16", blank ? "" : "KV_03-00001", 1440);
    (void)image;
    // With -C mkfs.fat creates the image itself, so the one made by format has to go first.
    stdfs::remove(image);
    // The last argument is the size in blocks of 1024 bytes, which gives a floppy of 1440 KB.
    testing_support::run_program("/usr/sbin/mkfs.fat", "/", {}, {"-C", "-r", "16", image, "1440"});
    // The label is stored in the root directory and takes one of its entries, so with a label
    // fewer of the files below are needed to fill it.
    if (!blank) testing_support::run_program("/usr/bin/mlabel", "/", {}, {"-i", image, "::KV_03-00001"});
    r.floppy.insert(image);
    testing_support::write_file(r.board.bbs_dir() + "/h", "h");
    for (int i = 0; i < 16; ++i) {
      // H0 to H15 are plain short names and take one entry each; a long name would need more.
      testing_support::run_program("/usr/bin/mcopy", "/", {}, {"-i", image, r.board.bbs_dir() + "/h", "::H" + std::to_string(i)});
      testing_support::run_program("/usr/bin/mattrib", "/", {}, {"-i", image, "+h", "::H" + std::to_string(i)});
    }
    r.backup();
    r.push({Event::named(Key::enter)});
    r.screen.push_snapshot();
    r.push({Event::named(Key::enter)});
    r.run();
    EXPECT_EQ(box(r.shot(0)), blank ? "Copy to Floppy Failed, Process Halted"
                                    : "GAME.ZIP Copy to A:\\ Floppy Failed, Process Halted");
    EXPECT_EQ(r.record(n).BACKUPDISK, -1);
    EXPECT_EQ(r.floppy.listing().find("GAME.ZIP"), std::string::npos);
    EXPECT_EQ(testing_support::check_database(r.board.dir()), Lines{});
  }
}

// The record says that the copy is on disk 1, but the floppy lacks it. The removal must not stop
// at that, or the file would be tied for good to a copy that does not exist.
TEST(Backup, AFloppyFileDeletedByHandStillLetsTheCopyGo) {
  BackupRig r;
  r.board.reopen();
  r.board.add_backup_disk(3, 500000);
  r.board.close();
  const std::int32_t n = r.file("GAME.ZIP", 1000, 1);
  r.floppy.insert(r.floppy.format("one", "KV_03-00001"));  // the file is not on it
  r.files(2);
  r.push({Event::alt_key('O'), Event::character('d'), Event::named(Key::enter)});
  r.run();
  EXPECT_EQ(r.record(n).BACKUPDISK, -1);
  EXPECT_EQ(r.disk(1).FILECOUNT, 0);
  r.check();
}

// The list of files without a backup is worked on from within. Each command has to take its file
// off both the list on the screen and the index behind it.
TEST(NotBacked, BackingUpOrMarkingTakesTheFileOffTheList) {
  BackupRig r;
  r.file("ONE.ZIP", 1000);
  r.file("TWO.ZIP", 1000);
  r.floppy.insert(r.floppy.format("blank"));
  r.push({Event::alt_key('P'), Event::character('n'), Event::named(Key::f7), Event::named(Key::enter),
          Event::named(Key::enter)});  // ONE.ZIP to a blank disk
  // ONE.ZIP has left the list, so the cursor is now on TWO.ZIP and no key is needed to reach it.
  r.push({Event::alt_key('O'), Event::character('m')});  // TWO.ZIP needs none
  r.screen.push_snapshot();
  r.run();
  EXPECT_TRUE(r.state.files.entries.empty());
  EXPECT_EQ(r.label(), "KV_03-00001");
  EXPECT_EQ(testing_support::index_keys(r.board.path("KAVONBak.IDX"), 12, false), Lines{});
  r.check();
}

// What a killed backup or removal leaves in a disk's slots, and what the
// index rebuild (KeyBuild, the crash repair) makes of it: the disk keeps
// only the files whose records say they are on it, in their slots, and
// FILECOUNT counts them.
TEST(BackupCatalogue, TheRebuildTakesOffADiskTheFilesNotOnIt) {
  BackupRig r;
  r.board.reopen();
  const std::int16_t one = r.board.add_backup_disk(3, 50000);
  const std::int16_t two = r.board.add_backup_disk(3, 80000);
  r.board.close();
  // Takes the first slot of disk 1, slot 0, which the damage below leaves alone.
  const std::int32_t kept = r.file("KEPT.ZIP", 1000, one);
  const std::int32_t elsewhere = r.file("OTHER.ZIP", 1000, two);
  const std::int32_t waiting = r.file("WAITING.ZIP", 1000);  // a backup killed before its record
  // Slots 1 to 4 get one kind of wrong entry each, and FILECOUNT is raised to 5 so that it agrees
  // with the slots in use.
  db::BACKUPDISKTYPE d = r.disk(one);
  d.FILERECNUM[1] = waiting;
  d.FILERECNUM[2] = elsewhere;
  d.FILERECNUM[3] = kept;  // twice
  d.FILERECNUM[4] = 999;   // no such record
  d.FILECOUNT = 5;
  storage::DATAFILE cat;
  storage::OPENFILE(cat, r.board.path("KAVOBk03.DAT"), db::BACKUPDISKTYPE::kRecordLength);
  // Written straight into the catalogue, past the code that keeps slots and file records in step.
  db::put_record(cat, one, d);
  storage::CLOSEFILE(cat);
  // The checker has to report the damage first; otherwise a clean result after the rebuild would
  // prove nothing.
  const Lines broken = testing_support::check_database(r.board.dir());
  EXPECT_NE(std::find(broken.begin(), broken.end(),
                      "KAVOBk03.DAT: record 1: slot names file record " + std::to_string(waiting) +
                          ", which is not on this disk"),
            broken.end());

  // The rebuild is handed the open files and areas data files, so the board has to be open during
  // the call.
  r.board.reopen();
  db::rebuild_indexes(r.board.dir(), r.board.db().files, r.board.db().areas, db::Uploads::drop, db::Progress::quiet);
  r.board.close();
  d = r.disk(one);
  EXPECT_EQ(d.FILECOUNT, 1);
  EXPECT_EQ(d.FILERECNUM[0], kept);
  // -1 marks an empty slot. All after the first are checked, so the second entry of `kept` must
  // have gone as well.
  EXPECT_TRUE(std::all_of(d.FILERECNUM.begin() + 1, d.FILERECNUM.end(), [](std::int32_t s) { return s == -1; }));
  // The rebuild cannot measure a floppy, so the free space keeps the value it had, even though
  // four slots were cleared.
  EXPECT_EQ(d.SPACEFREE, db::free_space_key(50000));
  // OTHER.ZIP was taken off disk 1 alone; its proper entry on disk 2 has to survive.
  EXPECT_EQ(r.disk(two).FILECOUNT, 1);
  // The file's own record decides, not the slot: WAITING.ZIP stays without a backup and is not
  // given disk 1.
  EXPECT_EQ(r.record(waiting).BACKUPDISK, -1);
  EXPECT_EQ(testing_support::check_database(r.board.dir()), Lines{});
}

}  // namespace
}  // namespace manager
