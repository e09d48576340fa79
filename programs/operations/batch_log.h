#pragma once
// The log of one run of a batch program (KAVOBAT, KeyBuild, DbAudit,
// UPLDNAME, DLCOUNTR) in KAVO.LOG: its start with its parameters, a summary
// line per piece of work, every run-time error and fatal report, and its
// end with the exit code and the time it took. One run per process, so the
// log is the process's own (the error reports reach it through their
// handlers, which take no argument).
//
//   int main(...) {
//     operations::begin_batch_log("KeyBuild", database::ProgramDirRule::current_directory, args);
//     return operations::end_batch_log(maintenance::run_keybuild());
//   }

#include <string>
#include <string_view>
#include <vector>

#include "database/program_dir.h"

namespace operations {

// Starts the log where the program will find its database; a program
// directory without KAVO.Cfg gets no log (the run will only say so).
// Nothing is written yet.
void begin_batch_log(std::string_view program, database::ProgramDirRule rule,
                     const std::vector<std::string>& args);
// "<program> started: <parameters>", once the run has its database: a run
// refused before (the database in use, no usable configuration) logs
// nothing. Without this call the start is logged with the first other line.
void log_work_began();
// "<program> <what>: <text>", e.g. what "-F" and text "Loaded 3 uploads".
void log_summary(std::string_view what, std::string_view text);
// The same, and said: on a terminal "<what>: <text>" on the screen; else
// "<program> <what>: <text>" on standard error, which the system journal
// records under systemd, so that standard output keeps the lines batch
// files have always read.
void tell_summary(std::string_view what, std::string_view text);
// "<program> ended: exit code N, T s"; returns the code.
int end_batch_log(int exit_code);

}  // namespace operations
