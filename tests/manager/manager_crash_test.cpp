// The manager's move (a download, an upload), floppy backup (to a blank
// disk, to a catalogued one), the removal of a backup copy and the restore
// from the floppy killed at every write, rename and unlink, the
// mtools children included. After each kill the next start of the manager
// (its crash repair, then the leftovers of a killed move) must leave a
// database the checker passes, no file on disk that no record names, no
// record naming a missing file, and the database of the run that was not
// stopped or of the board before it.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>

#include "database/db_files.h"
#include "database/description_chain.h"
#include "database/index_rebuild.h"
#include "database/move_journal.h"
#include "database/record_io.h"
#include "database/utilpak.h"
#include "database/records.h"
#include "database/work_mark.h"
#include "manager/restore_file.h"
#include "storage/data_file.h"
#include "tests/support/board.h"
#include "tests/support/crash_support.h"
#include "tests/support/db_checker.h"
#include "tests/support/floppy.h"
#include "tests/support/run_program.h"

namespace {

namespace db = database;
namespace stdfs = std::filesystem;
using testing_support::Board;
using Lines = std::vector<std::string>;

// Every write, rename and unlink the driver or its mtools children make.
const std::vector<std::string> kStopCalls = {"pwrite64", "write", "rename", "renameat", "renameat2", "unlink",
                                             "unlinkat"};

testing_support::ProgramRun run_op(const std::string& dir, const std::vector<std::string>& args) {
  return testing_support::run_program(MANAGER_OP_EXE, dir, {}, args);
}

// strace -f: mtools, which writes the floppy, is a child of the manager.
testing_support::ProgramRun run_op_stopped(const std::string& dir, const std::vector<std::string>& args,
                                           const std::string& call, int n) {
  std::vector<std::string> argv = {"strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=" + call,
                                   "-e", "inject=" + call + ":signal=KILL:when=" + std::to_string(n), MANAGER_OP_EXE};
  argv.insert(argv.end(), args.begin(), args.end());
  return testing_support::run_program("/usr/bin/env", dir, {{"ASAN_OPTIONS", "detect_leaks=0"}}, argv);
}

// What the database says of the files, and the files in the areas and the
// upload directory; the catalogues apart.
struct Picture {
  std::string files;
  std::map<std::string, std::vector<db::BACKUPDISKTYPE>> catalogues;  // by file name
};

Picture picture(Board& b) {
  Picture p;
  b.reopen();
  for (std::int32_t r = 1; r < storage::FILELEN(b.db().files); ++r) {
    db::FILEDATATYPE f;
    db::get_record(b.db().files, r, f);
    if (f.ONLINE != 'Y' && f.ONLINE != 'N') continue;
    std::array<std::uint8_t, db::FILEDATATYPE::kRecordLength> bytes;
    db::encode(f, bytes.data());
    p.files += std::to_string(r) + ": " + std::string(bytes.begin(), bytes.end()) + "\n";
    for (const std::string& line : db::description_texts(b.db().descs, f.DESCRECNUM)) p.files += "  " + line + "\n";
  }
  b.close();
  const std::string root = stdfs::path(b.dir()).parent_path();
  for (const std::string& sub : {std::string("AREAS"), std::string("UPLOAD")}) {
    for (const auto& e : stdfs::recursive_directory_iterator(root + "/" + sub)) {
      if (e.is_regular_file()) {
        p.files += e.path().string().substr(root.size()) + " " + std::to_string(e.file_size()) + "\n";
      }
    }
  }
  for (const auto& e : stdfs::directory_iterator(b.dir())) {
    const std::string name = e.path().filename().string();
    if (name.rfind("KAVOBk", 0) != 0 || e.path().extension() != ".DAT") continue;
    storage::DATAFILE cat;
    storage::OPENFILE(cat, e.path().string(), db::BACKUPDISKTYPE::kRecordLength);
    std::vector<db::BACKUPDISKTYPE>& disks = p.catalogues[name];
    const std::vector<bool> is_free = db::free_records(cat);
    for (std::int32_t j = 1; j < storage::FILELEN(cat); ++j) {
      db::BACKUPDISKTYPE d;
      if (!is_free[static_cast<std::size_t>(j)]) db::get_record(cat, j, d);
      disks.push_back(d);
    }
    storage::CLOSEFILE(cat);
  }
  return p;
}

bool same_files_on_disks(const db::BACKUPDISKTYPE& a, const db::BACKUPDISKTYPE& b) {
  return a.FILECOUNT == b.FILECOUNT && a.FILERECNUM == b.FILERECNUM;
}

bool same_disks(const Picture& now, const Picture& want) {
  if (now.catalogues.size() != want.catalogues.size()) return false;
  for (const auto& [name, disks] : now.catalogues) {
    const auto& other = want.catalogues.at(name);
    if (disks.size() != other.size()) return false;
    for (std::size_t j = 0; j < disks.size(); ++j) {
      if (!same_files_on_disks(disks[j], other[j])) return false;
    }
  }
  return true;
}

// The board as it was, but for the free space a disk measured after the
// copy: a disk that took the file and lost it again to the repair keeps
// what it measured, and a blank disk stays catalogued with no file.
bool old_catalogues(const Picture& now, const Picture& before) {
  for (const auto& [name, disks] : now.catalogues) {
    const auto old = before.catalogues.find(name);
    const std::size_t old_count = old == before.catalogues.end() ? 0 : old->second.size();
    for (std::size_t j = 0; j < disks.size(); ++j) {
      const bool empty = disks[j].FILECOUNT == 0 &&
                         std::all_of(disks[j].FILERECNUM.begin(), disks[j].FILERECNUM.end(), [](auto r) { return r == -1; });
      if (j < old_count ? !same_files_on_disks(disks[j], old->second[j]) : !empty) return false;
    }
  }
  return true;
}

struct CrashRig {
  Board board;
  testing_support::FloppyDrive floppy;
  std::string root() const { return stdfs::path(board.dir()).parent_path(); }

  CrashRig() {
    board.add_area("A");
    board.add_area("B", 10, 4);
    board.add_area("G", 10, 3);
    board.add_xref_area("X");
    board.add_file({.name = "GAME.ZIP", .area = "A", .xrefs = {"X"}, .size = 3000, .year = 1993,
                    .description = {"A game", "in two lines"}, .uploader = "Jane Caller", .downloads = 7});
    board.add_file({.name = "NEW.ZIP", .area = "", .size = 2500, .description = {"An upload"},
                    .uploader = "John Caller"});
    board.add_file({.name = "KEEP.ZIP", .area = "B"});
    board.add_file({.name = "SAVE.ZIP", .area = "G", .size = 4000, .description = {"To a floppy"}});
    // The groups' catalogues, as the area configuration makes them.
    db::rebuild_indexes(board.dir(), board.db().files, board.db().areas, db::Uploads::keep, db::Progress::quiet);
    board.close();
    testing_support::write_file(board.upload_dir() + "/Files.BBS", "");
  }
  void add_disk(std::int64_t free_bytes) {
    board.reopen();
    board.add_backup_disk(3, free_bytes);
    board.close();
  }
  // The floppy image inside the board's tree, so that each run starts from
  // the disk as it was.
  void insert_floppy(const std::string& label) {
    const std::string image = root() + "/floppy.img";
    stdfs::copy_file(floppy.format("made", label), image);
    floppy.insert(image);
  }
  // A file of G on disk 1, the disk in the drive holding its copy.
  void backed_up(const std::string& name) {
    add_disk(900000);
    board.reopen();
    board.add_file({.name = name, .area = "G", .size = 3000, .description = {"On a floppy"}, .backup_disk = 1});
    board.close();
    insert_floppy("KV_03-00001");
    platform::floppy::MtoolsDrive().copy_to('A', board.area_dir("G") + "/" + name, name, false);
  }

  // A file of G off line, its copy on disk 1 in the drive.
  void off_line(const std::string& name) {
    add_disk(900000);
    board.reopen();
    const std::int32_t r =
        board.add_file({.name = name, .area = "G", .size = 3000, .description = {"Off line"}, .backup_disk = 1});
    db::FILEDATATYPE f;
    db::get_record(board.db().files, r, f);
    f.ONLINE = 'N';
    db::put_record(board.db().files, r, f);
    board.close();
    insert_floppy("KV_03-00001");
    platform::floppy::MtoolsDrive().copy_to('A', board.area_dir("G") + "/" + name, name, false);
    stdfs::remove(board.area_dir("G") + "/" + name);
  }

  // Runs `args` killed at each call of every kind in turn; returns the
  // number of kills.
  int kill_everywhere(const std::vector<std::string>& args) {
    testing_support::Snapshot snap(root());
    const Picture before = picture(board);
    const auto whole = run_op(board.dir(), args);
    EXPECT_EQ(whole.exit_code, 0) << whole.out << whole.err;
    expect_sound("the run that was not stopped");
    const Picture after = picture(board);
    EXPECT_NE(after.files, before.files);
    int kills = 0;
    for (const std::string& call : kStopCalls) {
      for (int n = 1;; ++n) {
        snap.restore();
        const auto stopped = run_op_stopped(board.dir(), args, call, n);
        if (stopped.exit_code == 0) break;  // fewer than n such calls
        const std::string when = "killed at " + call + " " + std::to_string(n);
        // -1: the driver was killed; 2: a child was (mtools), and the
        // operation failed as a failed copy or label fails it.
        EXPECT_TRUE(stopped.exit_code == -1 || stopped.exit_code == 2) << when << ": " << stopped.out << stopped.err;
        ++kills;
        const auto next = run_op(board.dir(), {"start"});
        EXPECT_EQ(next.exit_code, 0) << when << ": " << next.out << next.err;
        if (!expect_sound(when)) return kills;
        const Picture now = picture(board);
        if (now.files == after.files) {
          // A removal killed after the record left the disk: the repair
          // takes the slot off, the disk keeps its old free space.
          EXPECT_TRUE(now.catalogues == after.catalogues || same_disks(now, after)) << when;
        } else {
          EXPECT_EQ(now.files, before.files) << when << ": neither the old state nor the moved one";
          EXPECT_TRUE(old_catalogues(now, before)) << when;
        }
        expect_new_disks_labelled(now, before, when);
        if (n > 2000) {
          ADD_FAILURE() << call << " never ran out";
          break;
        }
      }
    }
    return kills;
  }

  // A disk catalogued by this run is the floppy in the drive, by its label:
  // never one left "KV_NEW" that every later check of its label would fail.
  void expect_new_disks_labelled(const Picture& now, const Picture& before, const std::string& when) {
    const auto& disks = now.catalogues.at("KAVOBk03.DAT");
    const auto old = before.catalogues.find("KAVOBk03.DAT");
    for (std::size_t j = old == before.catalogues.end() ? 0 : old->second.size(); j < disks.size(); ++j) {
      EXPECT_EQ(platform::floppy::MtoolsDrive().read_label('A'), "KV_03-" + db::PADLZERO(std::to_string(j + 1), 5))
          << when;
    }
  }

  bool expect_sound(const std::string& when) {
    const Lines problems = testing_support::check_database(board.dir());
    const Lines on_disk = board.disk_problems({"Files.BBS"});
    EXPECT_EQ(problems, Lines{}) << when;
    EXPECT_EQ(on_disk, Lines{}) << when;
    EXPECT_FALSE(stdfs::exists(board.path(std::string(db::kMoveJournalFile)))) << when;
    EXPECT_FALSE(stdfs::exists(board.path(std::string(manager::kRestoreJournalFile)))) << when;
    EXPECT_FALSE(stdfs::exists(board.path(std::string(db::kWorkMarkFile)))) << when;
    return problems.empty() && on_disk.empty();
  }
};

TEST(ManagerCrash, AMoveOfADownloadKilledAnywhereIsFinishedOrUndone) {
  CrashRig r;
  EXPECT_GT(r.kill_everywhere({"move", "GAME.ZIP", "B"}), 10);
}

TEST(ManagerCrash, AMoveOfAnUploadKilledAnywhereIsFinishedOrUndone) {
  CrashRig r;
  EXPECT_GT(r.kill_everywhere({"move", "NEW.ZIP", "A"}), 10);
}

TEST(ManagerCrash, ABackupToABlankDiskKilledAnywhereLeavesASoundCatalogue) {
  CrashRig r;
  r.insert_floppy("");
  EXPECT_GT(r.kill_everywhere({"backup", "SAVE.ZIP"}), 10);
}

TEST(ManagerCrash, ABackupToACataloguedDiskKilledAnywhereLeavesASoundCatalogue) {
  CrashRig r;
  r.add_disk(900000);
  r.insert_floppy("KV_03-00001");
  EXPECT_GT(r.kill_everywhere({"backup", "SAVE.ZIP"}), 10);
}

// The copy from the floppy is hidden until it is whole: a kill leaves the
// file off line with nothing of it in the area, or the file back.
TEST(ManagerCrash, ARestoreFromTheFloppyKilledAnywhereLeavesNoPartOfTheFile) {
  CrashRig r;
  r.off_line("BACK.ZIP");
  EXPECT_GT(r.kill_everywhere({"restore", "BACK.ZIP"}), 5);
}

TEST(ManagerCrash, ABackupCopyRemovedAndKilledAnywhereLeavesASoundCatalogue) {
  CrashRig r;
  r.backed_up("ONDISK.ZIP");
  EXPECT_GT(r.kill_everywhere({"unbackup", "ONDISK.ZIP"}), 10);
}

}  // namespace
