#pragma once
// KAVO.LOG: what the batch programs did, one line per summary and per
// error, each after its date and time, in the program directory:
//
//   2027-01-04 03:00:01 KAVOBAT started: -F -L 50
//   2027-01-04 03:00:04 KAVOBAT -F: Loaded 3 uploads, 0 files on disk left, 2.1 s
//   2027-01-04 03:00:05 KAVOBAT error: Runtime error 5 writing D:\GAMES\Files.BBS: ...
//   2027-01-04 03:00:05 KAVOBAT ended: exit code 5, 4.0 s
//
// The text before the first ": " after the time is the line's kind (a
// program, a program and its option); KAVOBAT -Q tells from the last line of
// each kind when that work last ended and how. The file stays small: when a
// line would take it past kRunLogBound bytes, the file is made anew (aside,
// then renamed into place) from its last kRunLogKept bytes, whole lines
// only, and the line. Each line is one write at the end of the file, so a
// kill leaves whole lines; a power cut may cost the last few.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock/clock.h"

namespace operations {

inline constexpr std::string_view kRunLogFile = "KAVO.LOG";
inline constexpr std::size_t kRunLogBound = 64 * 1024;
inline constexpr std::size_t kRunLogKept = 32 * 1024;

// "2027-01-04 03:00:01"
std::string timestamp_text(const platform::LocalDateTime& t);

// Adds "<when> <text>" to the log. A log that cannot be written is said on
// standard error (the work itself goes on: the log only tells of it).
// REQUIRES: the caller holds the database lock, or only adds (the remake
// of a full log is left to a holder).
void append_log_line(std::string_view program_dir, std::string_view text, const platform::LocalDateTime& when,
                     bool may_remake = true);

// The log's lines, oldest first; empty when there is none. At most the
// last 2 x kRunLogBound bytes are read.
std::vector<std::string> read_log_lines(std::string_view program_dir);

struct LogLine {
  std::string when;  // "2027-01-04 03:00:01"
  std::string kind;  // "KAVOBAT -F", "KeyBuild"
  std::string said;  // what follows ": "
};
// A line of the log taken apart; nullopt-like (empty kind) for one that is
// not of this form (a line cut by a power cut).
LogLine parse_log_line(const std::string& line);

}  // namespace operations
