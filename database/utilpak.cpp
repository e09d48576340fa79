/*
 * Cuts, pads, trims and converts the short texts that records and reports are made of, with two
 * thin wrappers over the file system. The padding and trimming functions pass their text through
 * lstring and their widths through field, so no result of theirs is longer than kLStringMax.
 * Numbers are parsed in one place, whole_number_of, and ASTR2INT only adds the default.
 */
#include "database/utilpak.h"

#include <charconv>

#include "platform/fs/fs_ops.h"

namespace database {
namespace {

std::string_view lstring(std::string_view text) { return text.substr(0, kLStringMax); }

// A zero or negative width becomes 0, which gives an empty field instead of a huge unsigned size.
std::size_t field(int n) {
  if (n <= 0) return 0;
  return static_cast<std::size_t>(n) > kLStringMax ? kLStringMax : static_cast<std::size_t>(n);
}

std::string pad_front(std::string_view text, int n, char fill) {
  std::string_view s = lstring(text);
  std::size_t width = field(n);
  // Returning here also keeps the subtraction below from wrapping round.
  if (s.size() >= width) return std::string(s.substr(0, width));
  std::string out(width - s.size(), fill);
  out.append(s);
  return out;
}

}  // namespace

void UPCASESTRING(std::string& text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
}

std::string base_name_of(std::string_view path, std::string_view separators) {
  std::size_t slash = path.find_last_of(separators);
  std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // Without a dot find_last_of gives npos, and substr then keeps the whole name. Only the last
  // extension goes: "A.B.ZIP" gives "A.B".
  return std::string(file.substr(0, file.find_last_of('.')));
}

std::string UPCASECOPY(std::string_view text) {
  // The copy is cut to 80 characters, unlike the in-place UPCASESTRING.
  std::string out(lstring(text));
  UPCASESTRING(out);
  return out;
}

char LOCASECHAR(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string TRIMR(std::string_view text) {
  std::string_view s = lstring(text);
  std::size_t end = s.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string() : std::string(s.substr(0, end + 1));
}

std::string TRIML(std::string_view text) {
  std::string_view s = lstring(text);
  std::size_t start = s.find_first_not_of(' ');
  return start == std::string_view::npos ? std::string() : std::string(s.substr(start));
}

std::string PADL(std::string_view text, int n) { return pad_front(text, n, ' '); }
std::string PADLZERO(std::string_view text, int n) { return pad_front(text, n, '0'); }

std::string PADR(std::string_view text, int n) {
  std::string_view s = lstring(text);
  std::size_t width = field(n);
  std::string out(s.substr(0, width));
  out.append(width - out.size(), ' ');
  return out;
}

std::string PADC(std::string_view text, int n) {
  std::string s = TRIML(TRIMR(text));
  // "ABC" in 8 gives b = 3: PADL makes it 5 wide with two blanks in front, then PADR adds three
  // behind. For a text longer than n, b is zero or negative, so PADL keeps at least n characters
  // and PADR cuts to the first n.
  int b = (n - static_cast<int>(s.size()) + 1) / 2;  // toward zero, as the original's div
  return PADR(PADL(s, n - b), n);
}

bool FEXISTS(std::string_view file_name) { return platform::fs::file_exists(file_name); }

std::string INT2ASTR(std::int32_t value) { return std::to_string(value); }

std::int32_t ASTR2INT(std::string_view text) { return whole_number_of(text).value_or(0); }

std::optional<std::int32_t> whole_number_of(std::string_view text) {
  std::string_view digits = text;
  bool negative = false;
  if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
    negative = digits[0] == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty()) return std::nullopt;
  // The sign is already off, so a second one, as in "+-5", is refused here.
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::int64_t v = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  // Negating in 64 bits lets "-2147483648" through, whose positive value would not fit an int32.
  if (negative) v = -v;
  if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;  // not a longint: no number at all
  return static_cast<std::int32_t>(v);
}

bool ERASEFILE(std::string_view file_name) { return platform::fs::remove_file(file_name).ok(); }

namespace {
// Taking the byte as unsigned matters: a signed character above 127 would be negative and count as
// a control character.
bool separates_words(unsigned char c) { return c == ' ' || c < 32 || c == 127; }
}  // namespace

// Each pass starts where the last word ended. For word 1 of "A  BC" the first pass ends at 1, the
// second skips to 3 and ends at 5. Past the last word start and end both stop at the text's size,
// which gives "".
std::string nth_word(std::string_view text, int n) {
  std::size_t start = 0, end = 0;
  for (int i = 0; i <= n; ++i) {
    start = end;
    while (start < text.size() && separates_words(static_cast<unsigned char>(text[start]))) ++start;
    end = start;
    while (end < text.size() && !separates_words(static_cast<unsigned char>(text[end]))) ++end;
  }
  return std::string(text.substr(start, end - start));
}

}  // namespace database
