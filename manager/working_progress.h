#pragma once
// The progress of a long job of the manager (an import, a load of uploads,
// a list writer) in its working notice, below "*** WORKING ***": the unit
// the job told first, the outer one ("3 of 12 areas"; "57 files" when it
// has no total). A redraw draws the whole screen, so it comes at most four
// times a second, the first at once.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "database/job_progress.h"
#include "platform/clock/clock_object.h"

namespace manager {

class WorkingProgress : public database::JobProgress {
 public:
  static constexpr std::int64_t kRedrawMs = 250;

  // `show` puts a text into the notice and draws it.
  WorkingProgress(platform::Clock& clock, std::function<void(std::string_view)> show)
      : clock_(clock), show_(std::move(show)), drawn_ms_(clock.tick_ms() - kRedrawMs) {}

  void advance(std::string_view what, std::int64_t done, std::int64_t total) override;

 private:
  platform::Clock& clock_;
  std::function<void(std::string_view)> show_;
  std::string what_;  // the unit told first
  std::int64_t drawn_ms_;
};

// "3 of 12 areas", or "57 files" without a total.
std::string working_text(std::string_view what, std::int64_t done, std::int64_t total);

}  // namespace manager
