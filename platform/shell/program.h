#pragma once
// An outside program run by its argument vector, with no shell between:
// its standard input is /dev/null, its standard error discarded, and what
// it writes to standard output is handed back. It inherits no other
// descriptor, and is killed when the process that ran it ends.

#include <string>
#include <vector>

namespace platform::shell {

struct ProgramOutput {
  bool started = false;  // false: the program could not be run at all
  int exit_status = 0;
  std::string out;
  bool cut_short = false;  // a bound was reached: the program was killed
  bool timed_out = false;  // the bound reached was the time
};

// Bounds for a program that reads outside input (a caller's archive): more
// output than `max_output` bytes, or a run longer than `timeout_ms`, kills
// it. 0 is no bound.
struct ProgramLimits {
  std::size_t max_output = 0;
  int timeout_ms = 0;
};

// `argv[0]` is looked up in PATH. `environment` adds or replaces
// "NAME=value" strings of the program's own environment.
ProgramOutput run_program(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {},
                          const ProgramLimits& limits = {});

}  // namespace platform::shell
