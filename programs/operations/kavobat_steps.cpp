/*
 * Carries out the configuration check, the status and the backup as steps of the program, and
 * measures the other steps of a run. The check and the status locate the database themselves,
 * print what other modules return, and answer with an exit code. The backup works on record files
 * the caller already has open, and reports its result on the screen and in the log. StepWatch is
 * made before a step and asked to log after it, taking the difference in records and time.
 */
#include "programs/operations/kavobat_steps.h"

#include <vector>

#include "bbslists/html_text.h"
#include "database/config_file.h"
#include "database/db_files.h"
#include "database/program_dir.h"
#include "database/utilpak.h"
#include "platform/console/console.h"
#include "programs/operations/batch_log.h"
#include "programs/operations/board_status.h"
#include "programs/operations/config_check.h"
#include "programs/operations/database_backup.h"
#include "programs/operations/progress_line.h"
#include "storage/result.h"

namespace operations {
namespace {

namespace db = database;
using platform::console::write_line;

// The program directory as KAVOBAT finds it, or nullopt-like "" with the
// refusal written when KAVO.Cfg is not there.
bool find_database(std::string& dir) {
  // The storage layer's status is global, so it is set to "no error" before the search for the
  // database.
  storage::OK = true;
  storage::TASTATUS = 0;
  dir = db::find_program_dir(db::ProgramDirRule::current_or_environment);
  if (db::FEXISTS(db::db_path(dir, db::kConfigFile))) return true;
  write_line("KAVO.CFG not found: " + db::shown_config_path(dir));
  return false;
}

}  // namespace

// Everything is gathered before the first line is written, and the exit code comes from the same
// findings as the printed verdict.
int run_configuration_check() {
  std::string dir;
  if (!find_database(dir)) return db::kConfigurationExit;
  const std::vector<Finding> findings = check_configuration(dir);
  for (const Finding& f : findings) write_line(finding_line(f));
  write_line(verdict_line(findings));
  return all_sound(findings) ? 0 : kCheckFailedExit;
}

// What the status lines say does not affect the exit code; only a missing KAVO.Cfg does.
int run_status() {
  std::string dir;
  if (!find_database(dir)) return db::kConfigurationExit;
  for (const std::string& line : board_status(dir)) write_line(line);
  return 0;
}

bool back_up_step(std::string_view program_dir, std::string_view dir, db::RecordFiles& files) {
  write_line("Back up the database");
  const std::string refusal = backup_refusal(program_dir, dir);
  if (!refusal.empty()) {
    write_line("-B " + std::string(dir) + ": " + refusal);
    // The refusal goes to the log as well as the screen, so that an unattended run leaves a trace
    // of it.
    log_summary("error", "-B " + std::string(dir) + ": " + refusal);
    return false;
  }
  // The backup opens the files again by their paths, so it sees only what has been flushed; this
  // must stay ahead of backup_database.
  storage::FLUSHFILE(files.files);
  storage::FLUSHFILE(files.descs);
  storage::FLUSHFILE(files.areas);
  // Declared before the progress line, which keeps a reference to it and so must not outlive it.
  platform::HostClock clock;
  ProgressLine progress(clock, platform::console::output_is_terminal());
  const BackupDone done = backup_database(program_dir, dir, progress, clock.local_time());
  // Bytes are shown as whole KB, rounded down: 31,457,280 becomes "30,720 KB". The time is read
  // here, before the line is written.
  const std::string summary = "Backed up " + bbslists::grouped_digits(done.files) + " files, " +
                              bbslists::grouped_digits(done.bytes / 1024) + " KB, to " + db::shown_path(dir) +
                              ", " + progress.elapsed_text();
  progress.finish(summary);
  log_summary("-B", summary);
  return true;
}

// The record count and the time are taken here, so the watch must be made before its step begins.
// clock_ is declared ahead of began_ms_ and is therefore ready when the time is read.
StepWatch::StepWatch(db::RecordFiles& db)
    : db_(db), records_before_(storage::USEDRECS(db.files)), began_ms_(clock_.tick_ms()) {}

void StepWatch::log(char option) {
  if (option == 0 || option == 'B') return;  // a parameter only shown; the backup says more itself
  // A difference of totals: 1,200 records before and 1,203 after give 3. Each step needs its own
  // watch, or it would be credited with the records of earlier ones.
  const std::int32_t added = storage::USEDRECS(db_.files) - records_before_;
  std::string text;
  // Other options get no count, only "done" and the time.
  if (option == 'F' || option == 'O') text = std::to_string(added) + " new uploads loaded, ";
  if (option == 'I') text = std::to_string(added) + " files imported, ";
  const std::string summary = text + "done, " + seconds_text(clock_.tick_ms() - began_ms_);
  tell_summary(std::string("-") + option, summary);
}

}  // namespace operations
