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
#include <vector>

#include "database/job_progress.h"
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
  // Clears the line, for a job whose summary another writes (any line
  // written clears it as well).
  void clear();
  // Seconds since the job began, as a summary says them: "1.8 s".
  std::string elapsed_text();

 private:
  platform::Clock& clock_;
  bool terminal_;
  std::int64_t began_ms_;
  std::int64_t drawn_ms_;
};

// A job's progress as the routines doing it tell it, on a ProgressLine:
// "Importing: 3 of 12 areas, 1,234 files", each unit in the order it was
// first told.
class ProgressShown : public database::JobProgress {
 public:
  ProgressShown(ProgressLine& line, std::string job) : line_(line), job_(std::move(job)) {}
  void advance(std::string_view what, std::int64_t done, std::int64_t total) override;
  // The counts of `what` told from now on add to the ones told so far (a
  // job that runs a routine once per area, each counting from 0).
  void carry_on(std::string_view what);
  std::string text() const;

 private:
  struct Count {
    std::string what;
    std::int64_t carried = 0;
    std::int64_t done = 0;
    std::int64_t total = 0;
  };
  Count& count_of(std::string_view what);

  ProgressLine& line_;
  std::string job_;
  std::vector<Count> counts_;  // a few units at most
};

// Milliseconds as a summary says them, in tenths of seconds: "1.8 s".
std::string seconds_text(std::int64_t ms);

}  // namespace operations
