#pragma once
// The progress of a long job on a terminal: one line, redrawn in place a few
// times a second with what is done of how much, and at the end a summary
// line that stays. When standard output is no terminal (a log, the
// journal) only the summary lines are written, so logs stay clean.
//
//   ProgressLine p(clock, platform::console::output_is_terminal());
//   for (...) { ...; if (p.due()) p.draw("Backing up: 12 of 230 files"); }
//   p.finish("Backed up 230 files, 31 MB, 1.8 s");

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock/clock_object.h"

namespace operations {

class ProgressLine {
 public:
  // Redraws at most this often: often enough to see it move, rarely
  // enough that a job of many small steps does not pay for its drawing.
  static constexpr std::int64_t kRedrawMs = 250;

  ProgressLine(platform::Clock& clock, bool terminal);

  // Whether a redraw is due now: a terminal, and the first time or
  // kRedrawMs since the last.
  // Cheap, so that it may be asked at every step of a job.
  bool due();
  void draw(std::string_view text);
  // Clears the line and writes `summary` as a line of its own.
  void finish(std::string_view summary);
  // Seconds since the job began, as a summary says them: "1.8 s".
  std::string elapsed_text();

 private:
  platform::Clock& clock_;
  bool terminal_;
  std::int64_t began_ms_;
  std::int64_t drawn_ms_;
  bool shown_ = false;
};

// Milliseconds as a summary says them, in tenths of seconds: "1.8 s".
std::string seconds_text(std::int64_t ms);

}  // namespace operations
