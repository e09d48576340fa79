// KeyBuild: rebuilds every index from the record files. No parameters.

#include "maintenance/keybuild.h"
#include "platform/clock/clock_object.h"
#include "platform/console/console.h"
#include "programs/operations/batch_log.h"
#include "programs/operations/progress_line.h"
#include "programs/usage/usage.h"

// Runs the index rebuild between the begin and the end of a batch log, once a usage question or a
// stray parameter has had its chance to end the program. The rebuild gets the progress object only
// on a terminal, else null, and the progress line is cleared before the log is closed.
int main(int argc, char** argv) {
  if (usage::answered(usage::Program::KeyBuild, argc, argv)) return 0;
  if (usage::refused_any_parameter(usage::Program::KeyBuild, argc, argv)) return usage::kUsageExit;
  operations::begin_batch_log("KeyBuild", database::ProgramDirRule::current_directory, {});
  platform::HostClock clock;
  const bool terminal = platform::console::output_is_terminal();
  operations::ProgressLine line(clock, terminal);
  operations::ProgressShown shown(line, "Building keys");
  const int code = maintenance::run_keybuild(terminal ? &shown : nullptr);
  line.clear();
  return operations::end_batch_log(code);
}
