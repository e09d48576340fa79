/*
 * Checks the packed date, a count of days in which 1901-01-01 is day 0, against the std::chrono
 * calendar and against days worked out by hand. VALIDDATE, PACKEDDATE and UNPACKDATE are run over
 * each day up to the end of 2078, and the refusals are tested apart. The functions that start from
 * today run under a fixed clock.
 */
#include "database/dateunit.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/clock/clock.h"

namespace database {
namespace {

using namespace std::chrono;

TEST(DateUnit, EveryDayFrom1901To2078AgreesWithTheCalendar) {
  const sys_days epoch = year{1901} / January / 1;
  for (sys_days d = epoch; d <= sys_days(year{2078} / December / 31); d += days{1}) {
    year_month_day ymd(d);
    auto y = static_cast<std::uint16_t>(static_cast<int>(ymd.year()));
    auto m = static_cast<std::uint16_t>(static_cast<unsigned>(ymd.month()));
    auto dd = static_cast<std::uint16_t>(static_cast<unsigned>(ymd.day()));
    const auto n = static_cast<PDATE>((d - epoch).count());
    // Starts at a value that is no expected code, so the check for 0 proves that VALIDDATE sets it
    // on success too.
    std::uint8_t err = 99;
    ASSERT_TRUE(VALIDDATE(y, m, dd, err)) << y << "-" << m << "-" << dd;
    ASSERT_EQ(err, 0);
    ASSERT_EQ(PACKEDDATE(y, m, dd), n) << y << "-" << m << "-" << dd;
    std::uint16_t uy = 0, um = 0, ud = 0;
    UNPACKDATE(n, uy, um, ud);
    ASSERT_EQ(uy, y) << n;
    ASSERT_EQ(um, m) << n;
    ASSERT_EQ(ud, dd) << n;
  }
}

TEST(DateUnit, KnownDays) {
  EXPECT_EQ(PACKEDDATE(1901, 1, 1), 0);
  // 79 years of 365 days make 28835, and the 19 leap days from 1904 to 1976 bring it to 28854.
  EXPECT_EQ(PACKEDDATE(1980, 1, 1), 28854);
  EXPECT_EQ(PACKEDDATE(1994, 6, 15), 34133);
  EXPECT_EQ(PACKEDDATE(2000, 1, 1), 36159);
  EXPECT_EQ(PACKEDDATE(2078, 12, 31), 65013);
  std::uint16_t y, m, d;
  // The two days on either side of the century, where the two-digit year wraps.
  UNPACKDATE(36158, y, m, d);
  EXPECT_EQ((std::array<int, 3>{y, m, d}), (std::array<int, 3>{1999, 12, 31}));
  UNPACKDATE(36159, y, m, d);
  EXPECT_EQ((std::array<int, 3>{y, m, d}), (std::array<int, 3>{2000, 1, 1}));
  UNPACKDATE(0, y, m, d);
  EXPECT_EQ((std::array<int, 3>{y, m, d}), (std::array<int, 3>{1901, 1, 1}));
}

TEST(DateUnit, ValidDateErrorCodes) {
  // The code is a sum: 1 for a bad year, 2 for a bad day, 4 for a bad month. Thus 1900-13-0 gives
  // 1 + 2 + 4 = 7, and 1995-13-32 gives 6.
  struct Case {
    int y, m, d;
    bool ok;
    int code;
  } cases[] = {
      {1994, 2, 29, false, 2}, {1996, 2, 29, true, 0},  {1900, 13, 0, false, 7}, {2079, 1, 1, false, 1},
      {1995, 4, 31, false, 2}, {1995, 11, 30, true, 0}, {1995, 0, 15, false, 4}, {1995, 13, 32, false, 6},
      {1995, 1, 31, true, 0},  {1901, 1, 1, true, 0},   {2078, 12, 31, true, 0}, {1995, 9, 31, false, 2},
      {1995, 6, 31, false, 2}, {1995, 11, 31, false, 2}, {1995, 6, 30, true, 0},
  };
  for (const Case& c : cases) {
    std::uint8_t err = 99;
    EXPECT_EQ(VALIDDATE(static_cast<std::uint16_t>(c.y), static_cast<std::uint16_t>(c.m),
                        static_cast<std::uint16_t>(c.d), err),
              c.ok)
        << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(err, c.code) << c.y << "-" << c.m << "-" << c.d;
  }
}

TEST(DateUnit, DaysAgoText) {
  platform::ScopedFixedClock clock({1996, 3, 1, 0, 10, 0, 0, 0});
  // 1996 is a leap year, so two days before March 1 is February 28 and one day before is the 29th.
  EXPECT_EQ(DAYSAGOTEXT(2), "02-28-96");
  EXPECT_EQ(DAYSAGOTEXT(0), "03-01-96");
  EXPECT_EQ(DAYSAGOTEXT(1), "02-29-96");
  // 60 days back (29 + 31) is 1996-01-01, and the 365 days of 1995 lead to 1995-01-01.
  EXPECT_EQ(DAYSAGOTEXT(60 + 365), "01-01-95");
  EXPECT_EQ(today_packed(), PACKEDDATE(1996, 3, 1));
}

}  // namespace
}  // namespace database
