// KAVOBAT: batch work from the event schedule. Options: -F, -O, -L level,
// -D prefix, -S name keys..., -R, and the additions -I key, -W level, -Z,
// -T (-TR, -TA list).

#include <string>
#include <vector>

#include "programs/KAVOBAT/command_line.h"
#include "programs/KAVOBAT/kavobat.h"
#include "programs/usage/usage.h"

int main(int argc, char** argv) {
  if (usage::answered(usage::Program::KAVOBAT, argc, argv)) return 0;
  const kavobat::CommandLine line = kavobat::read_command_line(std::vector<std::string>(argv + 1, argv + argc));
  if (!line.mistake.empty()) return usage::refuse(usage::Program::KAVOBAT, line.mistake);
  return run_kavobat(line.steps);
}
