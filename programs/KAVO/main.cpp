// KAVO: the sysop's manager. Takes no arguments; runs in the program
// directory on a terminal of at least 80 x 25.

#include <cstdlib>
#include <memory>

#include "database/db_lock.h"
#include "database/program_dir.h"
#include "manager/load_config.h"
#include "manager/file_ops.h"
#include "manager/manager_app.h"
#include "platform/clock/clock_object.h"
#include "platform/console/console.h"
#include "platform/fs/run_time_error.h"
#include "platform/term/terminal_screen.h"
#include "programs/usage/usage.h"
#include "storage/fatal_report.h"

namespace {

// The screen, so that a report that ends the program gives the terminal
// back first and is seen on it.
std::unique_ptr<platform::term::Screen> g_screen;

[[noreturn]] void fatal_after_screen(const storage::FatalError& e) {
  g_screen.reset();
  storage::write_fatal_report(e);
  std::exit(1);
}

[[noreturn]] void run_time_error_after_screen(const platform::RunTimeError& e) {
  g_screen.reset();
  platform::console::write_error_line(platform::run_time_error_line(e));
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  if (usage::answered(usage::Program::KAVO, argc, argv)) return 0;
  manager::ManagerState state;
  state.program_dir = database::find_program_dir(database::ProgramDirRule::current_directory);
  if (!manager::LOADCONFIG(state)) return 0;
  // Held for the whole run, before the screen is taken, so that a writer
  // already at work is named on the console like the batch programs do.
  database::DatabaseLock lock;
  if (!lock.take(state.program_dir, "KAVO")) return database::kDatabaseBusyExit;
  g_screen = platform::term::open_terminal_screen();
  if (!g_screen) {
    platform::console::write_error_line("KAVO needs a terminal: standard input and output are not one");
    return 1;
  }
  storage::set_fatal_handler(fatal_after_screen);
  platform::set_run_time_error_handler(run_time_error_after_screen);
  platform::HostClock clock;
  {
    manager::TManagerApp app(*g_screen, state, clock);
    manager::ManagerOperations operations;
    app.set_file_operations(&operations);
    app.start();
    app.run();
    app.shut_down();
  }
  g_screen.reset();
  return 0;
}
