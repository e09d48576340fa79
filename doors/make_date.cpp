#include "doors/make_date.h"

#include <optional>

#include "database/dateunit.h"

namespace doors {

namespace {

namespace db = database;

// A whole decimal number, blanks allowed in front; nothing else is a number.
std::optional<std::uint16_t> number(std::string_view t) {
  std::size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  // Empty or all-blank text is refused here instead of counting as 0.
  if (i == t.size()) return std::nullopt;
  std::uint32_t n = 0;
  for (; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9') return std::nullopt;
    n = n * 10 + static_cast<std::uint32_t>(t[i] - '0');
    // Checking after each digit keeps n at 655359 or less, so a long run of digits cannot overflow
    // it.
    if (n > 65535) return std::nullopt;
  }
  return static_cast<std::uint16_t>(n);
}

struct Ymd {
  std::uint16_t y = 0, m = 0, d = 0;
};

// Four digits are the year as it is. Two are a year of the range the date
// keys hold: 80 to 99 are 1980 to 1999, 00 to 79 are 2000 to 2079 (read as
// 19YY, every date of this century would lie before the first upload).
std::optional<std::uint16_t> year_of(std::string_view t) {
  const std::string_view four = t.substr(0, 4);
  if (four.size() == 4 && four.find_first_not_of("0123456789") == std::string_view::npos) return number(four);
  const std::optional<std::uint16_t> yy = number(t.substr(0, 2));
  if (!yy) return std::nullopt;
  return static_cast<std::uint16_t>(*yy >= 80 ? 1900 + *yy : 2000 + *yy);
}

// Month before the first "/", day before the next, the year behind that;
// "-" (but a last one) counts as "/".
std::optional<Ymd> read_date(std::string text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == '-') text[i] = '/';
  }
  const std::size_t slash = text.find('/');
  if (slash == std::string::npos) return std::nullopt;
  const std::string rest = text.substr(slash + 1, 7);
  const std::size_t slash2 = rest.find('/');
  if (slash2 == std::string::npos) return std::nullopt;
  std::optional<std::uint16_t> m = number(std::string_view(text).substr(0, slash));
  std::optional<std::uint16_t> d = number(std::string_view(rest).substr(0, slash2));
  std::optional<std::uint16_t> y = year_of(std::string_view(rest).substr(slash2 + 1));
  if (!m || !d || !y) return std::nullopt;
  return Ymd{*y, *m, *d};
}

Ymd month_back(const platform::LocalDateTime& t) {
  Ymd r{static_cast<std::uint16_t>(t.year), static_cast<std::uint16_t>(t.month), static_cast<std::uint16_t>(t.day)};
  if (r.m == 1) {
    r.m = 12;
    --r.y;
  } else {
    --r.m;
  }
  // The shorter month may lack the day: March 31 becomes February 31, then steps down to the 28th
  // or 29th.
  std::uint8_t err = 0;
  while (r.d > 1 && !db::VALIDDATE(r.y, r.m, r.d, err)) --r.d;
  return r;
}

}  // namespace

std::uint16_t MAKEAPAKDATE(std::string_view text, const DateKinds& kinds) {
  const platform::LocalDateTime& t = kinds.today;
  const Ymd today{static_cast<std::uint16_t>(t.year), static_cast<std::uint16_t>(t.month),
                  static_cast<std::uint16_t>(t.day)};
  const bool doors_kind = kinds.last_call_and_days;
  std::optional<Ymd> date;
  if (text == "W" || (doors_kind && text == "X")) date = today;
  else if (text == "M") date = month_back(t);
  else if (doors_kind && text == "N") date = read_date(kinds.last_date_on);
  else date = read_date(std::string(text));
  std::uint8_t err = 0;
  if (!date || !db::VALIDDATE(date->y, date->m, date->d, err)) return 0;
  std::uint16_t packed = db::PACKEDDATE(date->y, date->m, date->d);
  if (text == "W") packed = static_cast<std::uint16_t>(packed - 7);
  // Subtracting only when days is below the packed date keeps the result from reaching 0, which
  // means a bad date, or wrapping. Otherwise today's date stands.
  if (doors_kind && text == "X" && kinds.days < static_cast<std::int32_t>(packed)) {
    packed = static_cast<std::uint16_t>(packed - kinds.days);
  }
  return packed;
}

}  // namespace doors
