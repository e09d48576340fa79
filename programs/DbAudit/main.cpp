// DbAudit: reconciles the database with the files on disk. No parameters.

#include <string>

#include "maintenance/dbaudit.h"
#include "platform/clock/clock_object.h"
#include "platform/console/console.h"
#include "programs/operations/batch_log.h"
#include "programs/operations/progress_line.h"
#include "programs/usage/usage.h"

// Settles the command line before any work, so a run that is answered or refused never opens the
// batch log. Otherwise the audit's code passes through end_batch_log, which decides the exit code.
int main(int argc, char** argv) {
  if (usage::answered(usage::Program::DbAudit, argc, argv)) return 0;
  if (usage::refused_any_parameter(usage::Program::DbAudit, argc, argv)) return usage::kUsageExit;
  platform::HostClock clock;
  operations::begin_batch_log("DbAudit", database::ProgramDirRule::current_directory, {});
  maintenance::AuditCounts counts;
  const bool terminal = platform::console::output_is_terminal();
  operations::ProgressLine line(clock, terminal);
  operations::ProgressShown shown(line, "Auditing");
  // With output that is not a terminal the audit gets a null pointer in place of the progress
  // display.
  const int code = maintenance::run_dbaudit(clock, &counts, terminal ? &shown : nullptr);
  line.clear();
  // A nonzero code skips the summary but still reaches end_batch_log, so the log begun above is
  // ended either way.
  if (code == 0) {
    const std::string summary = std::to_string(counts.removed) + " removed, " + std::to_string(counts.off_line) +
                                " set off line, " + std::to_string(counts.added) + " added, " +
                                std::to_string(counts.skipped) + " areas skipped";
    operations::tell_summary("", summary);
  }
  return operations::end_batch_log(code);
}
