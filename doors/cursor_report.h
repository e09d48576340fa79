#pragma once
// The terminal's answer to the ANSI request for the cursor's position
// (ESC "[6n"): ESC "[" row ";" column "R". It arrives among whatever else
// the caller's side sends at the time (keys typed ahead, the answers of
// other terminal queries), possibly in pieces.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace doors {

class CursorReport {
 public:
  // Feeds what the line gave; returns the bytes that are no part of an
  // escape sequence (keys typed meanwhile, for the door's input). Once the
  // report has come, everything after it is returned as typed.
  std::string feed(std::string_view bytes);
  // The column the report gave, once it came.
  std::optional<int> column() const { return column_; }

 private:
  // The longest sequence taken for a report: ESC "[", two numbers of up to
  // five digits, ";" and "R". Anything longer is no report, and dropped.
  static constexpr std::size_t kDigits = 5;
  static constexpr std::size_t kLongest = 2 * kDigits + 1;  // of what follows ESC "["
  // A finished sequence: its column, when it is a report.
  void finish(char final_byte);
  // skip: the rest of a sequence too long for a report, up to its final byte.
  enum class State { text, escape, sequence, skip } state_ = State::text;
  std::string sequence_;  // after ESC "["
  std::optional<int> column_;
};

}  // namespace doors
