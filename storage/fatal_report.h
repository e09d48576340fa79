#pragma once
// The fatal report that ends a program when a storage operation fails: the
// file TACCESS.ERR in the current directory, a message on the screen, and
// exit code 1 (the report is a failure, so the batch file or scheduler that
// ran the program must see one).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock/clock.h"

namespace storage {

struct FatalError {
  std::uint16_t code = 0;  // TASTATUS at the time
  std::string file_name;   // as opened; empty when no file is concerned
  std::int32_t record = 0;
};

// Ends the program through the report, with TASTATUS as the code.
[[noreturn]] void fatal_error(std::string_view file_name, std::int32_t record);
// The same with `code` put into TASTATUS first, for the checks of the
// layer's callers (a file not open, a damaged item).
[[noreturn]] void fatal_error(std::uint16_t code, std::string_view file_name, std::int32_t record);

// Replaces the report, for unit tests that observe what failed. A handler
// must not return (tests throw); when one does the program ends anyway.
using FatalHandler = void (*)(const FatalError&);
FatalHandler set_fatal_handler(FatalHandler handler);

// The parts of the report, exposed so that they can be checked.
std::string fatal_base_message();  // with its ": " prefix
std::vector<std::string> fatal_file_lines(const FatalError& e, const platform::LocalDateTime& when);
inline constexpr std::string_view kFatalSeeFile = "See TACCESS.ERR for more information";
inline constexpr std::string_view kFatalNoFile = "Could not create error file TACCESS.ERR";
// TACCESS.ERR was made but could not take the report (a full disk).
inline constexpr std::string_view kFatalSeeErrorOutput = "TACCESS.ERR is incomplete: details on standard error";

// The report as the default handler makes it, without ending the program.
void write_fatal_report(const FatalError& e);

// Its parts, for a handler that shows the report elsewhere (a door, on its
// local screen). TACCESS.ERR written, or its lines on standard error; the
// last line of the box, which says where the details are.
std::string_view write_fatal_file(const FatalError& e);
// The box: its rows from the top (kFatalBoxTop), each starting at column
// kFatalBoxLeft of the 80 x 25 screen, in code page 437.
inline constexpr int kFatalBoxTop = 18;
inline constexpr int kFatalBoxLeft = 5;
std::vector<std::string> fatal_box_rows(const FatalError& e, std::string_view closing);

}  // namespace storage
