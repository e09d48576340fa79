// KAVOSRCH: the file searches on the sysop's console.

#include <string>
#include <vector>

#include "doors/console_search.h"
#include "programs/usage/usage.h"

int main(int argc, char** argv) {
  if (usage::answered(usage::Program::KAVOSRCH, argc, argv)) return 0;
  return doors::run_kavosrch(std::vector<std::string>(argv + 1, argv + argc));
}
