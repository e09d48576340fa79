#pragma once
// An outside program run by its argument vector, with no shell between:
// its standard input is /dev/null, its standard error discarded, and what
// it writes to standard output is handed back.

#include <string>
#include <vector>

namespace platform::shell {

struct ProgramOutput {
  bool started = false;  // false: the program could not be run at all
  int exit_status = 0;
  std::string out;
};

// `argv[0]` is looked up in PATH. `environment` adds or replaces
// "NAME=value" strings of the program's own environment.
ProgramOutput run_program(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {});

}  // namespace platform::shell
