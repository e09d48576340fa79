/*
 * Packs and unpacks the 32-bit DOS stamp and converts it to and from host time. stamp_from_time
 * bounds the year before packing, because pack_stamp checks nothing, and time_from_stamp validates
 * what unpack_stamp returns before mktime sees it.
 */
#include "platform/fs/dos_stamp.h"

namespace platform::fs {

std::uint32_t pack_stamp(const StampFields& f) {
  std::uint32_t date = (static_cast<std::uint32_t>(f.year - 1980) << 9) |
                       (static_cast<std::uint32_t>(f.month) << 5) | static_cast<std::uint32_t>(f.day);
  std::uint32_t time = (static_cast<std::uint32_t>(f.hour) << 11) |
                       (static_cast<std::uint32_t>(f.minute) << 5) |
                       static_cast<std::uint32_t>(f.second / 2);
  // 1995-07-20 13:45:30 gives date 0x1EF4 and time 0x6DAF, so 0x1EF46DAF; an odd second is rounded
  // down.
  return (date << 16) | time;
}

StampFields unpack_stamp(std::uint32_t stamp) {
  StampFields f;
  std::uint32_t date = stamp >> 16;
  std::uint32_t time = stamp & 0xFFFFu;
  f.year = static_cast<int>(date >> 9) + 1980;
  f.month = static_cast<int>((date >> 5) & 0x0Fu);
  f.day = static_cast<int>(date & 0x1Fu);
  f.hour = static_cast<int>(time >> 11);
  f.minute = static_cast<int>((time >> 5) & 0x3Fu);
  f.second = static_cast<int>(time & 0x1Fu) * 2;
  return f;
}

std::uint32_t stamp_from_time(std::time_t t) {
  std::tm tm{};
  if (localtime_r(&t, &tm) == nullptr) return kInvalidStamp;
  int year = tm.tm_year + 1900;
  // Seven bits of year hold 0 to 127, hence 1980 to 2107.
  if (year < 1980 || year > 2107) return kInvalidStamp;
  return pack_stamp({year, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec});
}

std::optional<std::time_t> time_from_stamp(std::uint32_t stamp) {
  StampFields f = unpack_stamp(stamp);
  if (f.month < 1 || f.month > 12 || f.day < 1 || f.day > 31) return std::nullopt;
  // The bit fields can hold hour 31, minute 63 and second 62, which mktime would carry over into a
  // later time.
  if (f.hour > 23 || f.minute > 59 || f.second > 59) return std::nullopt;
  std::tm tm{};
  tm.tm_year = f.year - 1900;
  tm.tm_mon = f.month - 1;
  tm.tm_mday = f.day;
  tm.tm_hour = f.hour;
  tm.tm_min = f.minute;
  tm.tm_sec = f.second;
  // Lets mktime decide whether daylight saving applies on that date.
  tm.tm_isdst = -1;
  std::time_t t = std::mktime(&tm);
  if (t == static_cast<std::time_t>(-1)) return std::nullopt;
  // mktime normalises 31 February into March; such a stamp names no real day.
  if (tm.tm_mday != f.day || tm.tm_mon != f.month - 1) return std::nullopt;
  return t;
}

}  // namespace platform::fs
