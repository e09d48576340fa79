// A test-only driver of the manager's compression conversion, for the crash
// tests: it starts the manager on the board in the current directory as KAVO
// does (the database lock, the start-up with its crash repair and in-work
// mark, then what a killed conversion left), converts one download with no
// screen, and shuts down.
//
//   kavo-convert-op start          the start and the normal end alone
//   kavo-convert-op convert NAME R the download NAME to compression row R (0-9)
//
// Exit code 0 when the conversion was done, 2 when it was refused or failed
// (its message went to a box nobody reads), 1 for a bad command line.

#include <cstdio>
#include <optional>
#include <string>

#include "database/conversion_journal.h"
#include "database/db_lock.h"
#include "database/program_dir.h"
#include "database/record_io.h"
#include "database/utilpak.h"
#include "manager/area_store.h"
#include "manager/file_ops.h"
#include "manager/load_config.h"
#include "manager/manager_app.h"
#include "manager/recompress.h"
#include "platform/clock/clock_object.h"
#include "platform/term/screen.h"

namespace {

namespace db = database;

bool convert(manager::TManagerApp& app, const std::string& name, int row) {
  manager::ManagerState& state = app.state();
  db::FILEDATATYPE f;
  for (std::int32_t r = 1; r < storage::FILELEN(state.db.files); ++r) {
    db::get_record(state.db.files, r, f);
    if ((f.ONLINE != 'Y' && f.ONLINE != 'N') || db::TRIMR(f.FILENAM) != name) continue;
    const std::optional<std::int32_t> a = manager::AreaStore(state.program_dir, state.db.areas).find(f.AREAKEY[0]);
    if (!a) return false;
    db::AREADATATYPE area;
    db::get_record(state.db.areas, *a, area);
    state.current.set(r, f, area.PATH);
    state.current.area = area;
    state.conversion_target = row;
    return manager::CONVERTFILE(app, manager::ListMode::downloads);
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string op = argc > 1 ? argv[1] : "";
  if (!(op == "start" && argc == 2) && !(op == "convert" && argc == 4)) {
    std::fputs("usage: kavo-convert-op start | convert NAME ROW\n", stderr);
    return 1;
  }
  manager::ManagerState state;
  state.program_dir = db::find_program_dir(db::ProgramDirRule::current_directory);
  if (!manager::LOADCONFIG(state)) return 1;
  db::DatabaseLock lock;
  if (!lock.take(state.program_dir, "KAVO")) return db::kDatabaseBusyExit;
  platform::term::HeadlessScreen screen;
  platform::HostClock clock;
  manager::TManagerApp app(screen, state, clock);
  manager::ManagerOperations operations;
  app.set_file_operations(&operations);
  app.start();
  if (!state.database_open) return 2;
  // What the manager's start does after its crash repair.
  std::string error_text;
  bool done = db::finish_interrupted_conversion(state.program_dir, state.db.files, error_text);
  if (op == "convert") done = convert(app, argv[2], std::stoi(argv[3])) && done;
  app.shut_down();
  return done ? 0 : 2;
}
