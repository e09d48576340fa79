#include "doors/make_date.h"

#include <gtest/gtest.h>

#include "database/dateunit.h"

namespace doors {
namespace {

namespace db = database;

std::uint16_t packed(int y, int m, int d) {
  return db::PACKEDDATE(static_cast<std::uint16_t>(y), static_cast<std::uint16_t>(m), static_cast<std::uint16_t>(d));
}

TEST(MakeAPakDate, KindsAndTypedDates) {
  const DateKinds on_31_march{{1994, 3, 31, 4, 12, 0, 0, 0}, "03-20-94", 0, true};
  DateKinds in_january = on_31_march;
  in_january.today = {1994, 1, 15, 6, 12, 0, 0, 0};
  DateKinds leap = on_31_march;
  leap.today = {1996, 3, 31, 0, 12, 0, 0, 0};
  struct Case {
    const char* text;
    const DateKinds* kinds;
    std::uint16_t want;
  } cases[] = {
      {"W", &on_31_march, static_cast<std::uint16_t>(packed(1994, 3, 31) - 7)},
      {"M", &on_31_march, packed(1994, 2, 28)},
      {"M", &leap, packed(1996, 2, 29)},
      {"M", &in_january, packed(1993, 12, 15)},
      {"N", &on_31_march, packed(1994, 3, 20)},
      {"X", &on_31_march, packed(1994, 3, 31)},  // 0 days: today
      {"1-5-94", &on_31_march, packed(1994, 1, 5)},
      {"12/25/94", &on_31_march, packed(1994, 12, 25)},
      {" 3- 4-94", &on_31_march, packed(1994, 3, 4)},  // blanks before a number
      {"02-30-94", &on_31_march, 0},
      {"13-01-94", &on_31_march, 0},
      {"", &on_31_march, 0},
      {"12-25", &on_31_march, 0},
      {"1x-05-94", &on_31_march, 0},
      {"01-01-01", &on_31_march, packed(2001, 1, 1)},
      {"01-01-1901", &on_31_march, 0},  // 1 January 1901 packs to 0, a bad date to every caller
  };
  for (const Case& c : cases) EXPECT_EQ(MAKEAPAKDATE(c.text, *c.kinds), c.want) << c.text;
}

// Two digits are a year of the range the date keys hold, 1980 to 2079;
// four are the year itself. The last call of a drop file reads the same.
TEST(MakeAPakDate, TwoDigitYearsFrom1980To2079AndFourDigitYears) {
  const DateKinds today{{2027, 1, 4, 1, 12, 0, 0, 0}, "", 0, true};
  struct Case {
    const char* text;
    std::uint16_t want;
  } cases[] = {
      {"12-31-99", packed(1999, 12, 31)}, {"01-03-00", packed(2000, 1, 3)}, {"01-03-27", packed(2027, 1, 3)},
      {"12-31-78", packed(2078, 12, 31)}, {"01-01-80", packed(1980, 1, 1)}, {"01/03/2027", packed(2027, 1, 3)},
      {"1-3-1999", packed(1999, 1, 3)},
      {"01-03-79", 0},  // 2079: past the last year a date check takes
      {"01-03-2079", 0},
      {"01-03-20x7", packed(2020, 1, 3)},  // no four digits: the first two
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MAKEAPAKDATE(c.text, today), c.want) << c.text;
    DateKinds last_call = today;
    last_call.last_date_on = c.text;
    EXPECT_EQ(MAKEAPAKDATE("N", last_call), c.want) << "last call " << c.text;
  }
}

TEST(MakeAPakDate, DaysBackAndTheConsolesOwnKinds) {
  DateKinds k{{1994, 3, 31, 4, 12, 0, 0, 0}, "03-20-94", 10, true};
  EXPECT_EQ(MAKEAPAKDATE("X", k), packed(1994, 3, 21));
  k.days = -2;  // a negative number of days is a date to come
  EXPECT_EQ(MAKEAPAKDATE("X", k), packed(1994, 4, 2));
  // With the flag off, N and X name no date, while a typed date still works.
  k.last_call_and_days = false;
  EXPECT_EQ(MAKEAPAKDATE("N", k), 0);
  EXPECT_EQ(MAKEAPAKDATE("X", k), 0);
  EXPECT_EQ(MAKEAPAKDATE("12-25-94", k), packed(1994, 12, 25));
}

}  // namespace
}  // namespace doors
