#pragma once
// The system clock in local time, as the DOS date and time services give it.
// Unit tests fix "today" with ScopedFixedClock; whole programs read the
// host's clock, so their tests use dates that do not depend on today.

#include <optional>

namespace platform {

struct LocalDateTime {
  int year = 1980;    // four digits
  int month = 1;      // 1..12
  int day = 1;        // 1..31
  int day_of_week = 2;  // 0 = Sunday
  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredths = 0;
};

// Today's date and the time of day, read together so they belong to one moment.
LocalDateTime now();

// Replaces the clock for the whole process until reset; std::nullopt restores
// the host clock. The day of the week of a fixed time is worked out from its date.
void set_fixed_clock(std::optional<LocalDateTime> fixed);

class ScopedFixedClock {
 public:
  explicit ScopedFixedClock(const LocalDateTime& fixed) { set_fixed_clock(fixed); }
  ~ScopedFixedClock() { set_fixed_clock(std::nullopt); }
  ScopedFixedClock(const ScopedFixedClock&) = delete;
  ScopedFixedClock& operator=(const ScopedFixedClock&) = delete;
};

}  // namespace platform
