#pragma once
// MAKEAPAKDATE: the packed date a new-files search starts from, for a date
// kind of the menus or a date the caller typed; 0 for a bad date.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock/clock.h"

namespace doors {

struct DateKinds {
  platform::LocalDateTime today;
  std::string last_date_on;  // LASTDATEON, "MM-DD-YY"
  std::int16_t days = 0;     // option "X Days ago"
  // The doors know the last call ("N") and a number of days ("X"); the
  // console search reads those letters as a typed date.
  bool last_call_and_days = true;
};

// "W" a week back, "M" a month back, "N" the last call, "X" days back,
// anything else a typed month, day and year (two digits, 80 to 99 the
// 1900s and 00 to 79 the 2000s, or four).
std::uint16_t MAKEAPAKDATE(std::string_view text, const DateKinds& kinds);

}  // namespace doors
