// KAVOBAT: batch work from the event schedule. Options: -F, -O, -L level,
// -D prefix, -S name keys..., -R, and -I key (an addition: imports FILES.BBS).

#include <string>
#include <vector>

#include "programs/KAVOBAT/kavobat.h"
#include "programs/usage/usage.h"

int main(int argc, char** argv) {
  if (usage::answered(usage::Program::KAVOBAT, argc, argv)) return 0;
  return run_kavobat(std::vector<std::string>(argv + 1, argv + argc));
}
