// The restore from the floppy on its own, through scripted services: the
// questions answered from a list, the drive in memory.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>

#include "database/record_io.h"
#include "database/records.h"
#include "manager/area_store.h"
#include "manager/load_config.h"
#include "manager/restore_file.h"
#include "tests/manager/scripted_services.h"
#include "tests/support/board.h"
#include "tests/support/db_checker.h"
#include "tests/support/temp_dir.h"

namespace manager {
namespace {

namespace db = database;
namespace stdfs = std::filesystem;
using Lines = std::vector<std::string>;

// Thrown by the drive in the middle of a copy: the run stops there, as a
// kill would stop it.
struct Stopped {};

// Stands in for the floppy: a label and a map from file name to contents, the same for any drive
// letter. The tests change the fields directly to make a wrong, short or empty disk.
class MemoryDrive final : public platform::floppy::BackupDrive {
 public:
  std::string label = "KV_03-00001";
  std::map<std::string, std::string> files;
  bool stop_midway = false;

  std::string read_label(char) override { return label; }
  bool write_label(char, std::string_view text) override {
    label = text;
    return true;
  }
  bool is_blank(char) override { return files.empty(); }
  std::int64_t free_bytes(char) override { return 1000000; }
  bool copy_to(char, const std::string& source, const std::string& name, bool) override {
    files[name] = testing_support::read_file(source);
    return true;
  }
  bool copy_from(char, const std::string& name, const std::string& target) override {
    const auto f = files.find(name);
    if (f == files.end()) return false;
    // With stop_midway the target gets the first half, 500 of GAME.ZIP's 1000 bytes, before the
    // throw, so a partial file is left on disk for the clean-up to deal with.
    testing_support::write_file(target, stop_midway ? f->second.substr(0, f->second.size() / 2) : f->second);
    if (stop_midway) throw Stopped{};
    return true;
  }
  bool remove(char, const std::string& name) override { return files.erase(name) > 0; }
  bool has_file(char, const std::string& name) override { return files.contains(name); }
};

// GAME.ZIP of area G (backup group 3), 1000 bytes, off line; its copy on
// disk 1 in the drive. The database is open as the manager holds it.
struct RestoreRig {
  // `disk` is the number stored in the file's record. A positive one also gets its disk record in
  // group 3; -1 makes a file without a backup. The board is closed before the state opens the same
  // database, and state.current is filled because PUTBACKONLINE learns of its file through the
  // services' state alone.
  explicit RestoreRig(std::int16_t disk = 1) {
    board.add_area("G", 10, 3);
    if (disk > 0) board.add_backup_disk(3, 500000);
    n = board.add_file({.name = "GAME.ZIP", .area = "G", .size = 1000, .online = 'N', .backup_disk = disk});
    board.close();
    drive.files["GAME.ZIP"] = std::string(1000, 'g');
    app.drive = &drive;
    state.program_dir = board.dir();
    EXPECT_TRUE(LOADCONFIG(state));
    state.db.open_required(state.program_dir);
    state.database_open = true;
    db::FILEDATATYPE f;
    db::get_record(state.db.files, n, f);
    db::AREADATATYPE g;
    db::get_record(state.db.areas, *AreaStore(state.program_dir, state.db.areas).find("G"), g);
    state.current.set(n, f, g.PATH);
    state.current.area = g;
  }
  ~RestoreRig() { close(); }
  // May be called twice: a test closes before it checks the database, and the destructor comes
  // through here again.
  void close() {
    if (!state.database_open) return;
    state.db.close();
    state.database_open = false;
  }
  std::string area_file() const { return board.area_dir("G") + "/GAME.ZIP"; }
  // Hidden names are listed as well, so a leftover partial copy shows up. The order is whatever
  // the directory gives, which does not matter with one file at most.
  Lines area_names() const {
    Lines names;
    for (const auto& e : stdfs::directory_iterator(board.area_dir("G"))) names.push_back(e.path().filename());
    return names;
  }
  // Reads the record afresh from the database, not from state.current, so it shows what was really
  // written.
  char online() {
    db::FILEDATATYPE f;
    db::get_record(state.db.files, n, f);
    return f.ONLINE;
  }

  testing_support::Board board;
  // Declared before `app`, which is constructed with a reference to it.
  ManagerState state;
  MemoryDrive drive;
  ScriptedServices app{state};
  std::int32_t n = 0;
};

constexpr std::string_view kPlaceDisk = "confirm: Place Backup Disk03-00001 in Drive A: ";

TEST(Restore, EachAnswerAndDiskGivesItsMessagesAndLeavesNoCopy) {
  struct Case {
    const char* name;
    std::int16_t disk;
    std::deque<bool> answers;
    std::function<void(MemoryDrive&)> disk_in_drive;
    Lines said;
    char online;  // after
  };
  const auto as_made = [](MemoryDrive&) {};
  const std::string place(kPlaceDisk);
  // A file without a backup is refused before any question, so its answer stays unused. The wrong
  // disk is known by its label. The 999-byte copy comes off the drive without an error and is
  // refused all the same, being one byte short of the recorded 1000; a missing one fails in
  // copy_from, with the same message.
  const Case cases[] = {
      {"restored", 1, {true}, as_made, {place}, 'Y'},
      {"the disk not placed", 1, {false}, as_made, {place}, 'N'},
      {"not backed up", -1, {true}, as_made, {"error: File is not backed up"}, 'N'},
      {"the wrong disk", 1, {true}, [](MemoryDrive& d) { d.label = "KV_03-00002"; },
       {place, "error: Wrong Disk, Restore Halted,  Disk number KV_03-00001 was required"}, 'N'},
      {"a short copy on the disk", 1, {true}, [](MemoryDrive& d) { d.files["GAME.ZIP"].resize(999); },
       {place, "error: Copy Failed, check that floppy"}, 'N'},
      {"not on the disk", 1, {true}, [](MemoryDrive& d) { d.files.clear(); },
       {place, "error: Copy Failed, check that floppy"}, 'N'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RestoreRig r(c.disk);
    c.disk_in_drive(r.drive);
    r.app.answers = c.answers;
    PUTBACKONLINE(r.app);
    EXPECT_EQ(r.app.said, c.said);
    EXPECT_EQ(r.online(), c.online);
    // The whole directory is compared, so a failed restore may leave neither GAME.ZIP nor the
    // hidden working copy.
    EXPECT_EQ(r.area_names(), c.online == 'Y' ? Lines{"GAME.ZIP"} : Lines{});
    if (c.online == 'Y') {
      EXPECT_EQ(testing_support::read_file(r.area_file()), std::string(1000, 'g'));
    }
    EXPECT_FALSE(stdfs::exists(r.board.path(std::string(kRestoreJournalFile))));
    // Closed first, so that the checker reads the files with nothing still held open by the state.
    r.close();
    EXPECT_EQ(testing_support::check_database(r.board.dir()), Lines{});
  }
}

// Stopped in the middle of the copy, the restore leaves its hidden copy and
// journal; the next start takes both away, and the file is off line as
// before.
TEST(Restore, ACopyStoppedMidwayIsTakenAwayByTheNextStart) {
  RestoreRig r;
  r.drive.stop_midway = true;
  r.app.answers = {true};
  EXPECT_THROW(PUTBACKONLINE(r.app), Stopped);
  EXPECT_EQ(r.area_names(), Lines{".kavo-restore-GAME.ZIP"});
  // The journal is what tells the next start of the half copy, so without it the rest of the test
  // would prove nothing.
  ASSERT_TRUE(stdfs::exists(r.board.path(std::string(kRestoreJournalFile))));
  std::string error_text;
  EXPECT_TRUE(finish_interrupted_restore(r.state.program_dir, r.state.db.files, error_text));
  EXPECT_EQ(r.area_names(), Lines{});
  EXPECT_FALSE(stdfs::exists(r.board.path(std::string(kRestoreJournalFile))));
  EXPECT_EQ(r.online(), 'N');
  // The restore tried again finds the drive whole.
  r.drive.stop_midway = false;
  // The first answer has been taken off the list, and an empty list answers No.
  r.app.answers = {true};
  PUTBACKONLINE(r.app);
  EXPECT_EQ(r.online(), 'Y');
  EXPECT_EQ(r.area_names(), Lines{"GAME.ZIP"});
}

}  // namespace
}  // namespace manager
