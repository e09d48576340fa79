#pragma once
// The DOS packed date and time stamp of a file, in local time:
//
//   bits 31..25  year - 1980       bits 15..11  hour
//   bits 24..21  month (1..12)     bits 10..5   minute
//   bits 20..16  day (1..31)       bits  4..0   second / 2
//
// The date is the high word, the time the low word, as DOS and the Pascal
// PackTime routine store them.

#include <cstdint>
#include <ctime>
#include <optional>

namespace platform::fs {

// Read for a time that DOS cannot express (before 1980, after 2107). Its date
// part has month 0 and day 0, so it never passes a date validation.
inline constexpr std::uint32_t kInvalidStamp = 0;

struct StampFields {
  int year = 1980;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;  // stored in two-second steps
};

std::uint32_t pack_stamp(const StampFields& f);
StampFields unpack_stamp(std::uint32_t stamp);

// Host time (seconds since the epoch) to a stamp in local time, and back.
std::uint32_t stamp_from_time(std::time_t t);
// nullopt when the stamp does not name a real local time (month 0, day 32...).
std::optional<std::time_t> time_from_stamp(std::uint32_t stamp);

}  // namespace platform::fs
