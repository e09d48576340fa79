#pragma once
// What one archive may still cost while it is read: bytes unpacked and wall
// time (ReadBounds::walked and time_ms). The first bound passed is kept, so
// that the reader that stops on it can say which.

#include <chrono>
#include <cstdint>

#include "platform/archive/member_reader.h"

namespace platform::archive {

class ReadBudget {
 public:
  explicit ReadBudget(const ReadBounds& bounds);

  // Counts `bytes` more unpacked; false once a bound is passed.
  bool spend(std::uint64_t bytes);
  // Makes the bytes unpacked at least `total` (a count kept elsewhere, as a
  // decompressor's position); false once a bound is passed.
  bool reach(std::uint64_t total);
  // False once the time is up (and from then on).
  bool in_time();
  // Milliseconds left, at least 1 while in time.
  int ms_left() const;
  // The bound passed; Damage::none while none is.
  Damage over() const { return over_; }

 private:
  bool check();

  std::uint64_t walked_ = 0;
  std::uint64_t max_walked_;
  std::chrono::steady_clock::time_point deadline_;
  Damage over_ = Damage::none;
};

}  // namespace platform::archive
