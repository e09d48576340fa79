#pragma once
// A clock handed to the code that waits and measures (the doors' idle and
// call-time limits): the host's, or a fake that tests set and advance, so
// that a five-minute wait takes no time in a test.

#include <cstdint>

#include "platform/clock/clock.h"

namespace platform {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalDateTime local_time() = 0;
  // Milliseconds since an arbitrary start; never goes back.
  virtual std::int64_t tick_ms() = 0;
  // Gives the time slice away for `ms` milliseconds.
  virtual void sleep_ms(std::int64_t ms) = 0;
};

// The host's clock: local time as now() gives it, a monotonic tick, a real sleep.
class HostClock final : public Clock {
 public:
  LocalDateTime local_time() override;
  std::int64_t tick_ms() override;
  void sleep_ms(std::int64_t ms) override;
};

// A clock that moves only when told to: advance() and sleep_ms() move the
// tick and the local time together (across midnight, month and year ends).
class FakeClock final : public Clock {
 public:
  explicit FakeClock(const LocalDateTime& start);
  void set(const LocalDateTime& t);
  void advance_ms(std::int64_t ms);

  LocalDateTime local_time() override;
  std::int64_t tick_ms() override { return tick_; }
  void sleep_ms(std::int64_t ms) override { advance_ms(ms); }

 private:
  std::int64_t local_ms_ = 0;  // milliseconds since 1 January 1970, local time
  std::int64_t tick_ = 0;
};

}  // namespace platform
