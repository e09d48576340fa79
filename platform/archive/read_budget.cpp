/*
 * Keeps a running count of unpacked bytes and a fixed deadline, and latches the first bound
 * passed. Once that is set, every later spend(), reach() or in_time() returns false.
 */
#include "platform/archive/read_budget.h"

#include <algorithm>

namespace platform::archive {

ReadBudget::ReadBudget(const ReadBounds& bounds)
    : max_walked_(bounds.walked), deadline_(std::chrono::steady_clock::now() + std::chrono::milliseconds(bounds.time_ms)) {}

bool ReadBudget::spend(std::uint64_t bytes) {
  walked_ += bytes;
  return check();
}

bool ReadBudget::reach(std::uint64_t total) {
  walked_ = std::max(walked_, total);
  return check();
}

bool ReadBudget::in_time() {
  if (over_ == Damage::none && std::chrono::steady_clock::now() >= deadline_) over_ = Damage::time;
  return over_ == Damage::none;
}

// Rounds up, so 0.2 ms left gives 1. Past the deadline it still gives 1, so only in_time() tells
// that time is up.
int ReadBudget::ms_left() const {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now()).count();
  return static_cast<int>(std::max<decltype(left)>(left, 1));
}

// Exactly max_walked_ bytes still pass. Bytes are tested before time, so walked is named when both
// run out together.
bool ReadBudget::check() {
  if (over_ == Damage::none && walked_ > max_walked_) over_ = Damage::walked;
  return in_time();
}

}  // namespace platform::archive
