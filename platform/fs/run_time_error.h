#pragma once
// The run-time error report: an I/O failure of an ordinary text or typed file
// ends the program with one line on standard error naming the operation, the
// file and the system's error, and a non-zero exit code (the DOS error code).

#include <string>
#include <string_view>

#include "platform/base/status.h"

namespace platform {

struct RunTimeError {
  std::string operation;  // "reading", "writing", "opening", ...
  std::string file;       // the name as the program gave it
  Status status;
};

// The text of the report line, without a line end.
std::string run_time_error_line(const RunTimeError& e);

// A handler must not return; unit tests install one that throws.
using RunTimeErrorHandler = void (*)(const RunTimeError&);
RunTimeErrorHandler set_run_time_error_handler(RunTimeErrorHandler handler);

[[noreturn]] void run_time_error(std::string_view operation, std::string_view file, Status status);

}  // namespace platform
