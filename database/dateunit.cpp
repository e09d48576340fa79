/*
 * Turns calendar dates into day numbers and back, and writes a day some days past as text.
 * PACKEDDATE and UNPACKDATE undo each other for dates that VALIDDATE accepts; neither checks its
 * input.
 */
#include "database/dateunit.h"

#include "database/utilpak.h"
#include "platform/clock/clock.h"

namespace database {

PDATE PACKEDDATE(std::uint16_t YR, std::uint16_t MTH, std::uint16_t D) {
  const std::uint16_t y = static_cast<std::uint16_t>(YR - 1901);
  const std::size_t m = (MTH >= 1 && MTH <= 13) ? MTH - 1u : 0u;  // never outside the table
  // y / 4 adds the leap days of the years already finished: 1 March 1904 has y = 3 and gives 1095
  // + 0 + 60 + 1 - 1 = 1155.
  return static_cast<PDATE>(365 * y + y / 4 + TDAYS[is_leap(YR)][m] + D - 1);
}

bool VALIDDATE(std::uint16_t YR, std::uint16_t MTH, std::uint16_t D, std::uint8_t& ERRORCODE) {
  ERRORCODE = 0;
  if (YR < 1901 || YR > 2078) ERRORCODE |= 1;
  bool bad_day = D == 0 || D > 31;
  if (MTH == 2) bad_day = bad_day || D > (is_leap(YR) ? 29 : 28);
  if (MTH == 4 || MTH == 6 || MTH == 9 || MTH == 11) bad_day = bad_day || D > 30;
  if (bad_day) ERRORCODE |= 2;
  if (MTH < 1 || MTH > 12) ERRORCODE |= 4;
  return ERRORCODE == 0;
}

void UNPACKDATE(PDATE N, std::uint16_t& YR, std::uint16_t& MTH, std::uint16_t& D) {
  const std::int32_t n = static_cast<std::int32_t>(N) + 1;
  // Four years are 1461 days. The last day of a leap year already counts as the next year and
  // leaves r = 0: n = 1461 gives y = 4, put back below to day 366 of 1904.
  const std::int32_t y = (4 * n) / 1461;
  std::int32_t r = n - (365 * y + y / 4);
  std::int32_t year = 1901 + y;
  if (r == 0) {
    r = 366;
    year = 1900 + y;
  }
  const auto& days = TDAYS[is_leap(year)];
  int m = 1;
  while (m < 12 && days[static_cast<std::size_t>(m)] < r) ++m;
  YR = static_cast<std::uint16_t>(year);
  MTH = static_cast<std::uint16_t>(m);
  D = static_cast<std::uint16_t>(r - days[static_cast<std::size_t>(m - 1)]);
}

PDATE today_packed() {
  platform::LocalDateTime t = platform::now();
  return PACKEDDATE(static_cast<std::uint16_t>(t.year), static_cast<std::uint16_t>(t.month),
                    static_cast<std::uint16_t>(t.day));
}

std::string DAYSAGOTEXT(int k) {
  std::uint16_t y = 0, m = 0, d = 0;
  UNPACKDATE(static_cast<PDATE>(today_packed() - k), y, m, d);
  return PADLZERO(INT2ASTR(m), 2) + "-" + PADLZERO(INT2ASTR(d), 2) + "-" + PADLZERO(INT2ASTR(y % 100), 2);
}

}  // namespace database
