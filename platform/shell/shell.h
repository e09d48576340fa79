#pragma once
// The command interpreter. A tail "/c <command>" runs the command through
// /bin/sh -c; an empty tail starts an interactive shell ($SHELL, else
// /bin/sh). The caller suspends its screen around the run; meanwhile the
// program ignores the interrupt and quit signals, which the child gets back
// at their defaults. A failure to start the interpreter is reported as the
// DOS interpreter reported it; the command's exit status is handed back for
// the callers that examine it.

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

// Where the child runs and what it reads and writes.
struct ShellPlace {
  std::string working_dir;  // a host path; empty: the program's own
  // Host paths; empty: the terminal. Output takes both standard output and
  // standard error.
  std::string input, output;
};

struct ShellRun {
  ShellStart start = ShellStart::ran;
  int exit_status = 0;  // of the command when it ran; 128 + n after signal n
};

// `environment`: the child's "NAME=value" strings.
ShellRun run_interpreter(std::string_view tail, const std::vector<std::string>& environment,
                         const ShellPlace& place = {});

// The program's own environment strings, in order.
std::vector<std::string> current_environment();

}  // namespace platform::shell
