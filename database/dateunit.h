#pragma once
// The packed date: a word counting days from 1 January 1901 (day 0) to
// 31 December 2078 (65013). Every file date of the database is one.

#include <array>
#include <cstdint>
#include <string>

namespace database {

using PDATE = std::uint16_t;

// TDAYS[leap][m]: days before the start of month m + 1; index 12 is the year's length.
inline constexpr std::array<std::array<std::uint16_t, 13>, 2> TDAYS = {{
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366},
}};

// Divisible by four: exact from 1901 to 2099.
constexpr bool is_leap(int year) { return year % 4 == 0; }

// Meaningful only for a date that VALIDDATE accepts (word arithmetic otherwise).
PDATE PACKEDDATE(std::uint16_t YR, std::uint16_t MTH, std::uint16_t D);
// ERRORCODE collects 1 (year not 1901..2078), 2 (day not in the month), 4 (month not 1..12).
bool VALIDDATE(std::uint16_t YR, std::uint16_t MTH, std::uint16_t D, std::uint8_t& ERRORCODE);
void UNPACKDATE(PDATE N, std::uint16_t& YR, std::uint16_t& MTH, std::uint16_t& D);
// Today minus k days as "MM-DD-YY".
std::string DAYSAGOTEXT(int k);
// Today's date, packed.
PDATE today_packed();

}  // namespace database
