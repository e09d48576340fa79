/*
 * Reads the host's local time, or returns one process-wide fixed time while that is set; both
 * paths give a weekday that fits the date.
 */
#include "platform/clock/clock.h"

#include <sys/time.h>

#include <ctime>

namespace platform {
namespace {

std::optional<LocalDateTime> g_fixed;

// Sakamoto's method; valid for every Gregorian date.
int day_of_week(int y, int m, int d) {
  static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // January and February count with the year before, so a leap day comes last. For 1 January 1980,
  // y is 1979 and 1979 + 494 - 19 + 4 + 0 + 1 = 2459 leaves 2, a Tuesday.
  if (m < 3) y -= 1;
  return (y + y / 4 - y / 100 + y / 400 + t[m - 1] + d) % 7;
}

}  // namespace

LocalDateTime now() {
  if (g_fixed) return *g_fixed;
  timeval tv{};
  gettimeofday(&tv, nullptr);
  std::tm tm{};
  time_t secs = tv.tv_sec;
  localtime_r(&secs, &tm);
  LocalDateTime t;
  t.year = tm.tm_year + 1900;
  t.month = tm.tm_mon + 1;
  t.day = tm.tm_mday;
  t.day_of_week = tm.tm_wday;
  t.hour = tm.tm_hour;
  t.minute = tm.tm_min;
  t.second = tm.tm_sec;
  t.hundredths = static_cast<int>(tv.tv_usec / 10000);
  return t;
}

void set_fixed_clock(std::optional<LocalDateTime> fixed) {
  if (fixed) fixed->day_of_week = day_of_week(fixed->year, fixed->month, fixed->day);
  g_fixed = fixed;
}

}  // namespace platform
