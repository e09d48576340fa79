// KAVOBAT: batch work from the event schedule. Options: -F, -O, -L level,
// -D prefix, -S name keys..., -R, and the additions -I key, -W level, -Z,
// -T (-TR, -TA list).

#include <string>
#include <vector>

#include "programs/KAVOBAT/command_line.h"
#include "programs/KAVOBAT/kavobat.h"
#include "programs/operations/batch_log.h"
#include "programs/usage/usage.h"

int main(int argc, char** argv) {
  if (usage::answered(usage::Program::KAVOBAT, argc, argv)) return 0;
  const std::vector<std::string> args(argv + 1, argv + argc);
  const kavobat::CommandLine line = kavobat::read_command_line(args);
  if (!line.mistake.empty()) return usage::refuse(usage::Program::KAVOBAT, line.mistake);
  // -C and -Q only read: they leave no line in the log.
  const bool reads_only = line.steps.size() == 1 && (line.steps[0].option == 'C' || line.steps[0].option == 'Q');
  if (!reads_only) operations::begin_batch_log("KAVOBAT", database::ProgramDirRule::current_or_environment, args);
  return operations::end_batch_log(run_kavobat(line.steps));
}
