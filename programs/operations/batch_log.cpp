/*
 * Keeps the log of this process's run in one static optional: begin_batch_log fills it, the
 * summary calls add lines through it, and end_batch_log writes the last line and empties it. While
 * it is empty nothing is logged, so shared code may call these functions in a program without a
 * log. The two error handlers write through the same state and end the log themselves.
 */
#include "programs/operations/batch_log.h"

#include <cstdint>
#include <optional>

#include "database/config_file.h"
#include "database/db_files.h"
#include "database/db_lock.h"
#include "database/utilpak.h"
#include "platform/clock/clock_object.h"
#include "platform/console/console.h"
#include "platform/fs/run_time_error.h"
#include "programs/operations/progress_line.h"
#include "programs/operations/run_log.h"
#include "storage/fatal_report.h"

namespace operations {
namespace {

struct RunOfProgram {
  std::string program;
  std::string program_dir;
  std::string parameters;
  platform::HostClock clock;
  platform::LocalDateTime began{};
  std::int64_t began_ms = 0;
  bool started_logged = false;
};

// The run of this process, when it has a log.
std::optional<RunOfProgram>& this_run() {
  static std::optional<RunOfProgram> run;
  return run;
}

void add(std::string_view what, std::string_view text);

// The start is logged with the first line that follows it, so that a run
// refused before any work (the database in use, no usable configuration)
// leaves the log as it was, as it leaves everything else.
void log_start() {
  // Read without a check: whoever calls log_start or add must have made sure that this_run() holds
  // a run.
  RunOfProgram& r = *this_run();
  if (r.started_logged) return;
  r.started_logged = true;
  // Uses the time kept by begin_batch_log, not the present one, so a start line written late, with
  // the first summary, still shows when the run began.
  append_log_line(r.program_dir, r.program + " started: " + r.parameters, r.began);
}

void add(std::string_view what, std::string_view text) {
  log_start();
  RunOfProgram& r = *this_run();
  append_log_line(r.program_dir, r.program + (what.empty() ? "" : " ") + std::string(what) + ": " + std::string(text),
                  r.clock.local_time());
}

std::string why(int code) {
  if (code == database::kDatabaseBusyExit) return " (the database was in use: nothing was changed)";
  if (code == database::kConfigurationExit) return " (no usable configuration)";
  return "";
}

// The report itself follows when the handler returns.
void log_run_time_error(const platform::RunTimeError& e) {
  if (!this_run()) return;
  add("error", platform::run_time_error_line(e));
  const int code = e.status.dos_code();
  // A DOS code from 1 to 255 is logged as the exit code, anything else as 1: 5 stays 5, while 0
  // and 256 become 1. The add() before it has logged the start, so end_batch_log cannot drop this
  // run as a refused one.
  end_batch_log(code > 0 && code < 256 ? code : 1);
}

void log_fatal_error(const storage::FatalError& e) {
  if (!this_run()) return;
  add("error", "fatal report " + std::to_string(e.code) + " on " + e.file_name + " record " +
                   std::to_string(e.record) + ", see TACCESS.ERR");
  end_batch_log(1);
}

}  // namespace

void begin_batch_log(std::string_view program, database::ProgramDirRule rule,
                     const std::vector<std::string>& args) {
  const std::string dir = database::find_program_dir(rule);
  if (!database::FEXISTS(database::db_path(dir, database::kConfigFile))) return;
  this_run().emplace();
  RunOfProgram& r = *this_run();
  r.program = program;
  r.program_dir = dir;
  r.began = r.clock.local_time();
  r.began_ms = r.clock.tick_ms();
  for (const std::string& a : args) r.parameters += (r.parameters.empty() ? "" : " ") + a;
  if (r.parameters.empty()) r.parameters = "no parameters";
  // The handlers stay set after the log has ended; they then find this_run() empty and return at
  // once.
  platform::set_run_time_error_handler(log_run_time_error);
  storage::set_fatal_handler(log_fatal_error);
}

void log_work_began() {
  if (this_run()) log_start();
}

void log_summary(std::string_view what, std::string_view text) {
  if (this_run()) add(what, text);
}

void tell_summary(std::string_view what, std::string_view text) {
  log_summary(what, text);
  const std::string said = (what.empty() ? "" : std::string(what) + ": ") + std::string(text);
  if (platform::console::output_is_terminal()) {
    platform::console::write_line(said);
  } else if (this_run()) {
    // With program KAVOBAT, what "-F" and text "Loaded 3 uploads" this gives "KAVOBAT -F: Loaded 3
    // uploads"; with an empty what it gives "KAVOBAT: Loaded 3 uploads".
    platform::console::write_error_line(this_run()->program + (what.empty() ? ": " : " ") + said);
  } else {
    platform::console::write_error_line(said);
  }
}

int end_batch_log(int exit_code) {
  if (!this_run()) return exit_code;
  RunOfProgram& r = *this_run();
  const bool refused = exit_code == database::kDatabaseBusyExit || exit_code == database::kConfigurationExit;
  // Both conditions are needed: a run that ends with one of these codes after its start was logged
  // still gets its end line, with the reason from why().
  if (refused && !r.started_logged) {
    this_run().reset();
    return exit_code;
  }
  // add() writes the start line first if it is still due, so a run without any summary leaves both
  // a start and an end.
  add("ended", "exit code " + std::to_string(exit_code) + why(exit_code) + ", " +
                   seconds_text(r.clock.tick_ms() - r.began_ms));
  this_run().reset();  // a report after the end is logged no more
  return exit_code;
}

}  // namespace operations
