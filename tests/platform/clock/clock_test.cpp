#include "platform/clock/clock.h"
#include "platform/clock/clock_object.h"

#include <gtest/gtest.h>

#include <array>

namespace platform {
namespace {

TEST(Clock, FixedClockIsSeenUntilReleased) {
  LocalDateTime host_before = now();
  {
    ScopedFixedClock fixed({1996, 3, 1, 0, 23, 59, 58, 99});
    LocalDateTime t = now();
    EXPECT_EQ(t.year, 1996);
    EXPECT_EQ(t.month, 3);
    EXPECT_EQ(t.day, 1);
    EXPECT_EQ(t.day_of_week, 5);  // a Friday
    EXPECT_EQ(t.hour, 23);
    EXPECT_EQ(t.hundredths, 99);
  }
  LocalDateTime host_after = now();
  EXPECT_GE(host_after.year, host_before.year);
  EXPECT_GE(host_after.year, 2020);
  EXPECT_LT(host_after.hundredths, 100);
}

// The doors' five-minute idle limit, waited out in sleeps of a tenth of a
// second on a fake clock: no real time passes, and the date rolls over.
TEST(Clock, FakeClockAdvancesThroughAWait) {
  FakeClock clock({1999, 12, 31, 0, 23, 58, 0, 0});
  const std::int64_t start = clock.tick_ms();
  int sleeps = 0;
  while (clock.tick_ms() - start < 5 * 60 * 1000) {
    clock.sleep_ms(100);
    ++sleeps;
  }
  EXPECT_EQ(sleeps, 3000);
  LocalDateTime t = clock.local_time();
  EXPECT_EQ((std::array<int, 7>{t.year, t.month, t.day, t.day_of_week, t.hour, t.minute, t.second}),
            (std::array<int, 7>{2000, 1, 1, 6, 0, 3, 0}));  // a Saturday
  clock.advance_ms(59 * 24 * 3600 * 1000LL + 1230);
  t = clock.local_time();
  EXPECT_EQ((std::array<int, 5>{t.month, t.day, t.minute, t.second, t.hundredths}),
            (std::array<int, 5>{2, 29, 3, 1, 23}));  // 2000 is a leap year
  EXPECT_EQ(clock.tick_ms() - start, 300000 + 59 * 24 * 3600 * 1000LL + 1230);
}

TEST(Clock, HostClockTicksForward) {
  HostClock clock;
  const std::int64_t a = clock.tick_ms();
  clock.sleep_ms(20);
  EXPECT_GE(clock.tick_ms() - a, 20);
  EXPECT_GE(clock.local_time().year, 2020);
}

}  // namespace
}  // namespace platform
