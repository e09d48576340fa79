#pragma once
// The command interpreter. A tail "/c <command>" runs the command through
// /bin/sh -c; an empty tail starts an interactive shell ($SHELL, else
// /bin/sh). The caller suspends its screen around the run; meanwhile the
// program ignores the interrupt and quit signals, which the child gets back
// at their defaults. The child's exit status is not examined: as with the
// DOS interpreter, only a failure to start it is an error.

#include <string>
#include <string_view>
#include <vector>

namespace platform::shell {

enum class ShellStart {
  ran,                 // the interpreter ran (whatever became of its command)
  no_process,          // no process could be made
  storage_error,       // 1: any other reason it could not start
  file_not_found,      // 2: the shell program does not exist
  path_not_found,      // 3: a part of its path is not a directory
  not_enough_memory,   // 4
};

// `environment`: the child's "NAME=value" strings.
ShellStart run_interpreter(std::string_view tail, const std::vector<std::string>& environment);

// The program's own environment strings, in order.
std::vector<std::string> current_environment();

}  // namespace platform::shell
