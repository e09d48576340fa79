// A test-only driver of the manager's file operations, for the crash tests:
// it starts the manager on the board in the current directory as KAVO does
// (the database lock, the start-up with its crash repair and in-work mark,
// then the leftovers of a killed move), runs one operation on one file
// with no screen, and shuts down.
//
//   kavo-manager-op start            the start and the normal end alone
//   kavo-manager-op move NAME AREA   the upload or download NAME into AREA
//   kavo-manager-op backup NAME      NAME to the disk in drive A: (the disk
//                                    the catalogue chooses, or a blank one)
//   kavo-manager-op unbackup NAME    NAME's backup copy taken off its disk
//   kavo-manager-op restore NAME     NAME, off line, brought back from the disk
//                                    in drive A:
//   kavo-manager-op describe NAME T  NAME's description edited to the text T
//   kavo-manager-op kill NAME        NAME (not backed up) out of the database
//                                    and off its disk
//
// Exit code 0 when the operation was done, 2 when it was refused or failed
// (its message went to a box nobody reads), 1 for a bad command line.

#include <cstdio>
#include <optional>
#include <string>

#include "database/db_lock.h"
#include "database/move_journal.h"
#include "database/program_dir.h"
#include "database/record_io.h"
#include "database/utilpak.h"
#include "manager/area_store.h"
#include "manager/description_edits.h"
#include "manager/file_picks.h"
#include "manager/kill_file.h"
#include "manager/backup_ops.h"
#include "manager/file_ops.h"
#include "manager/move_files.h"
#include "manager/load_config.h"
#include "manager/manager_app.h"
#include "manager/restore_file.h"
#include "platform/clock/clock_object.h"
#include "platform/term/screen.h"

namespace {

namespace db = database;
using manager::TManagerApp;

std::int32_t file_named(manager::ManagerState& state, const std::string& name, db::FILEDATATYPE& f) {
  for (std::int32_t r = 1; r < storage::FILELEN(state.db.files); ++r) {
    db::get_record(state.db.files, r, f);
    if ((f.ONLINE == 'Y' || f.ONLINE == 'N') && db::TRIMR(f.FILENAM) == name) return r;
  }
  return 0;
}

std::optional<db::AREADATATYPE> area_keyed(manager::ManagerState& state, const std::string& key) {
  const std::optional<std::int32_t> r = manager::AreaStore(state.program_dir, state.db.areas).find(key);
  if (!r) return std::nullopt;
  db::AREADATATYPE a;
  db::get_record(state.db.areas, *r, a);
  return a;
}

bool move(TManagerApp& app, const std::string& name, const std::string& area) {
  manager::ManagerState& state = app.state();
  db::FILEDATATYPE f;
  const std::int32_t r = file_named(state, name, f);
  const std::optional<db::AREADATATYPE> picked = area_keyed(state, area);
  if (r == 0 || !picked) return false;
  return manager::MOVEONEFILE(app, f.AREAKEY[0].empty() ? manager::ListMode::uploads : manager::ListMode::downloads, r, *picked);
}

// The file as the selectors leave it for the operations.
bool make_current(TManagerApp& app, const std::string& name) {
  manager::ManagerState& state = app.state();
  db::FILEDATATYPE f;
  const std::int32_t r = file_named(state, name, f);
  const std::optional<db::AREADATATYPE> home = r == 0 ? std::nullopt : area_keyed(state, f.AREAKEY[0]);
  if (!home) return false;
  state.current.set(r, f, home->PATH);
  state.current.area = *home;
  return true;
}

bool backup(TManagerApp& app, const std::string& name) {
  if (!make_current(app, name)) return false;
  const db::FILEDATATYPE& f = app.state().current.file;
  const db::AREADATATYPE* home = &app.state().current.area;
  std::string key;
  const int disk = manager::best_fit_disk(app, home->BKGRP, db::ASTR2INT(db::TRIMR(f.SIZE)) + 4608, f.FILENAM, key);
  return manager::COPYTOBACKUPDISK(app, disk, disk < 0 ? std::string("BLANK") : key);
}

bool unbackup(TManagerApp& app, const std::string& name) {
  return make_current(app, name) && manager::REMOVEBACKUPCOPY(app);
}

bool restore(TManagerApp& app, const std::string& name) {
  return make_current(app, name) && manager::RESTOREFROMDISK(app);
}

// The edit box's old text cleared, `text` typed and Enter, as the sysop does.
bool describe(TManagerApp& app, platform::term::HeadlessScreen& screen, const std::string& name,
              const std::string& text) {
  using platform::term::Event;
  using platform::term::Key;
  if (!make_current(app, name)) return false;
  screen.push(Event::named(Key::home));
  for (int i = 0; i < 250; ++i) screen.push(Event::named(Key::del));
  for (char c : text) screen.push(Event::character(c));
  screen.push(Event::named(Key::enter));
  manager::EDITDESCRIPTION(app);
  return true;
}

bool kill(TManagerApp& app, const std::string& name) {
  if (!make_current(app, name)) return false;
  const bool upload = app.state().current.file.AREAKEY[0].empty();
  manager::FilePicks shown;  // no selector's list to drop it from
  manager::KILLFILE(app, upload ? manager::ListMode::uploads : manager::ListMode::downloads, shown);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string op = argc > 1 ? argv[1] : "";
  if (!(op == "start" && argc == 2) && !((op == "move" || op == "describe") && argc == 4) &&
      !((op == "backup" || op == "unbackup" || op == "restore" || op == "kill") && argc == 3)) {
    std::fputs("usage: kavo-manager-op start | move NAME AREA | backup NAME | unbackup NAME | restore NAME"
               " | describe NAME TEXT | kill NAME\n", stderr);
    return 1;
  }
  manager::ManagerState state;
  state.program_dir = db::find_program_dir(db::ProgramDirRule::current_directory);
  if (!manager::LOADCONFIG(state)) return 1;
  db::DatabaseLock lock;
  if (!lock.take(state.program_dir, "KAVO")) return db::kDatabaseBusyExit;
  platform::term::HeadlessScreen screen;
  platform::HostClock clock;
  TManagerApp app(screen, state, clock);
  manager::ManagerOperations operations;
  app.set_file_operations(&operations);
  app.start();
  if (!state.database_open) return 2;
  // What the manager's start does after its crash repair.
  std::string error_text;
  bool done = db::finish_interrupted_move(state.program_dir, state.db.files, error_text);
  if (op == "move") done = move(app, argv[2], argv[3]) && done;
  if (op == "backup") done = backup(app, argv[2]) && done;
  if (op == "unbackup") done = unbackup(app, argv[2]) && done;
  if (op == "restore") done = restore(app, argv[2]) && done;
  if (op == "describe") done = describe(app, screen, argv[2], argv[3]) && done;
  if (op == "kill") done = kill(app, argv[2]) && done;
  app.shut_down();
  return done ? 0 : 2;
}
