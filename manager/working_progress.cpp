/*
 * Filters a job's progress reports by unit and by time, and words those that pass for the notice.
 */
#include "manager/working_progress.h"

namespace manager {

void WorkingProgress::advance(std::string_view what, std::int64_t done, std::int64_t total) {
  if (what_.empty()) what_ = what;
  if (what != what_) return;
  const std::int64_t now = clock_.tick_ms();
  // A report dropped here is not kept, so the last count may never show.
  if (now - drawn_ms_ < kRedrawMs) return;
  drawn_ms_ = now;
  show_(working_text(what, done, total));
}

std::string working_text(std::string_view what, std::int64_t done, std::int64_t total) {
  std::string t = std::to_string(done);
  // A zero or negative total counts as none.
  if (total > 0) t += " of " + std::to_string(total);
  return t + " " + std::string(what);
}

}  // namespace manager
