/*
 * Turns an I/O failure into one report line and the end of the program, unless an installed
 * handler takes control first by throwing.
 */
#include "platform/fs/run_time_error.h"

#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {

[[noreturn]] void report_and_exit(const RunTimeError& e) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s\n", run_time_error_line(e).c_str());
  int code = e.status.dos_code();
  // An exit status keeps eight bits, so 256 would read as 0, success; codes outside 1 to 255
  // become 1.
  std::exit(code > 0 && code < 256 ? code : 1);
}

RunTimeErrorHandler g_handler = nullptr;

}  // namespace

std::string run_time_error_line(const RunTimeError& e) {
  return "Runtime error " + std::to_string(e.status.dos_code()) + " " + e.operation + " " + e.file + ": " +
         e.status.message();
}

// Returns the handler it replaces so the caller can put it back; null restores plain report and
// exit.
RunTimeErrorHandler set_run_time_error_handler(RunTimeErrorHandler handler) {
  RunTimeErrorHandler old = g_handler;
  g_handler = handler;
  return old;
}

void run_time_error(std::string_view operation, std::string_view file, Status status) {
  RunTimeError e{std::string(operation), std::string(file), status};
  if (g_handler != nullptr) g_handler(e);
  report_and_exit(e);  // also when a handler broke its promise and returned
}

}  // namespace platform
