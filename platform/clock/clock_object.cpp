/*
 * Implements one clock on the host's time and one held as two counters. The fake keeps local time
 * as milliseconds since 1970, so moving past midnight or a month end is plain addition, and the
 * calendar functions turn dates into day counts and back.
 */
#include "platform/clock/clock_object.h"

#include <time.h>

namespace platform {
namespace {

// Days since 1 January 1970 of a Gregorian date, and back (Hinnant's algorithms).
std::int64_t days_from_civil(std::int64_t y, int m, int d) {
  y -= m <= 2;
  // Rounds down for negative years too: -1 gives era -1 and yoe 399, which keeps yoe in 0..399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  // Years run from March, putting the leap day last: 1 March is day 0, 1 January day 306.
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 1 January 1970 gives 4 * 146097 + 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

void civil_from_days(std::int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Undoes the month formula: day 306 gives mp 10, hence month 1, day 1.
  const std::int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

constexpr std::int64_t kMsPerDay = 86400000;

}  // namespace

LocalDateTime HostClock::local_time() { return now(); }

std::int64_t HostClock::tick_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void HostClock::sleep_ms(std::int64_t ms) {
  if (ms <= 0) return;
  timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000};
  // An interrupted nanosleep leaves the remaining time in ts, so the next round sleeps only that.
  while (nanosleep(&ts, &ts) != 0) {
  }
}

FakeClock::FakeClock(const LocalDateTime& start) { set(start); }

void FakeClock::set(const LocalDateTime& t) {
  // Only local time jumps; tick_ stays, so intervals being measured are unaffected.
  local_ms_ = days_from_civil(t.year, t.month, t.day) * kMsPerDay +
              ((t.hour * 60 + t.minute) * 60 + t.second) * 1000 + t.hundredths * 10;
}

void FakeClock::advance_ms(std::int64_t ms) {
  if (ms <= 0) return;
  tick_ += ms;
  local_ms_ += ms;
}

LocalDateTime FakeClock::local_time() {
  const std::int64_t days = local_ms_ / kMsPerDay;
  std::int64_t ms = local_ms_ % kMsPerDay;
  LocalDateTime t;
  civil_from_days(days, t.year, t.month, t.day);
  t.day_of_week = static_cast<int>((days + 4) % 7);  // 1 January 1970 was a Thursday
  t.hour = static_cast<int>(ms / 3600000);
  ms %= 3600000;
  t.minute = static_cast<int>(ms / 60000);
  ms %= 60000;
  t.second = static_cast<int>(ms / 1000);
  t.hundredths = static_cast<int>(ms % 1000 / 10);
  return t;
}

}  // namespace platform
