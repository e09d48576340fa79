/*
 * Brings a console program from nothing to an open database, and back again at its end.
 * ProgramState carries what each step yields to the next, and a refusal leaves its exit code
 * there. The end must get the same StartUp as the start, since changes_database decides whether
 * there is a mark to clear.
 */
#include "database/startup.h"

#include <cassert>

#include "database/config_file.h"
#include "database/db_files.h"
#include "database/program_dir.h"
#include "database/utilpak.h"
#include "database/work_mark.h"
#include "platform/console/console.h"
#include "storage/result.h"

namespace database {

bool start_console_program(const StartUp& how, ProgramState& state) {
  storage::OK = true;
  storage::TASTATUS = 0;
  state.program_dir = find_program_dir(ProgramDirRule::current_or_environment);
  if (!FEXISTS(db_path(state.program_dir, kConfigFile))) {
    platform::console::write_line("KAVO.CFG not found: " + shown_config_path(state.program_dir));
    state.exit_code = kConfigurationExit;
    return false;
  }
  if (!GETTHEFILESCFG(state.program_dir, state.config)) {
    state.exit_code = kConfigurationExit;
    return false;
  }
  // The lock comes before the files are opened, so a refused writer has nothing to close.
  if (!how.changes_database.empty()) {
    const bool taken = how.clock ? state.lock.take(state.program_dir, how.changes_database, *how.clock)
                                 : state.lock.take(state.program_dir, how.changes_database);
    if (!taken) {
      state.exit_code = kDatabaseBusyExit;
      return false;
    }
  }
  if (how.read_only) state.db.access = storage::Access::read_only;
  state.db.open_required(state.program_dir, how.record_files);
  if (!how.changes_database.empty()) {
    assert(how.record_files == kAllRecords);
    begin_database_work(state.program_dir, how.changes_database, state.db);
  }
  if (!how.before_areas.empty()) platform::console::write_line(how.before_areas);
  if (how.areas) LOADDIRLIST(state.areas, state.db.areas, state.program_dir, *how.areas);
  return true;
}

void end_console_program(const StartUp& how, ProgramState& state) {
  // Closing comes first because clearing the mark needs flushed files. The lock goes last, or the
  // next writer could find this run's mark and start a repair.
  state.db.close();
  if (!how.changes_database.empty()) clear_work_mark(state.program_dir);
  state.lock.release();
}

}  // namespace database
