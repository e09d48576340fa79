#include "platform/clock/clock.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace platform
