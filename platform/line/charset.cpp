#include "platform/line/charset.h"

#include <array>
#include <cctype>
#include <cstdint>

#include "platform/base/cp437.h"
#include "platform/sys/environment.h"

namespace platform::line {
namespace {

struct Encoded {
  char bytes[3];
  std::uint8_t size;
};

// Every byte's UTF-8 for a terminal, worked out once: the door's output
// goes through it byte by byte.
const std::array<Encoded, 256>& encoded() {
  static const std::array<Encoded, 256> table = [] {
    std::array<Encoded, 256> t{};
    for (int c = 0; c < 256; ++c) {
      const std::string u = c < 128 ? std::string(1, static_cast<char>(c))
                                    : cp437_to_utf8(std::string(1, static_cast<char>(c)));
      Encoded& e = t[static_cast<std::size_t>(c)];
      e.size = static_cast<std::uint8_t>(u.size());
      u.copy(e.bytes, sizeof e.bytes);
    }
    return t;
  }();
  return table;
}

// The length of the sequence that `lead` starts; 0 for a byte that starts none.
std::size_t sequence_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead >> 5) == 0x6) return 2;
  if ((lead >> 4) == 0xE) return 3;
  if ((lead >> 3) == 0x1E) return 4;
  return 0;
}

bool names_utf8(std::string_view locale) {
  std::string lower;
  for (char c : locale) {
    if (c != '-' && c != '_') lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  return lower.find("utf8") != std::string::npos;
}

}  // namespace

std::string_view charset_name(Charset c) { return c == Charset::utf8 ? "UTF-8" : "CP437"; }

void append_terminal_utf8(std::string& out, std::string_view cp437) {
  const std::array<Encoded, 256>& table = encoded();
  for (char ch : cp437) {
    const Encoded& e = table[static_cast<unsigned char>(ch)];
    out.append(e.bytes, e.size);
  }
}

std::size_t terminal_utf8_size(unsigned char c) { return encoded()[c].size; }

std::string Utf8Input::take(std::string_view raw) {
  std::string out;
  std::string bytes = partial_ + std::string(raw);
  partial_.clear();
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    const std::size_t n = sequence_length(lead);
    if (n == 1) {
      out.push_back(bytes[i++]);
      continue;
    }
    if (n == 0) {
      ++i;  // a continuation byte without its lead, or no UTF-8 at all
      continue;
    }
    if (i + n > bytes.size()) {
      // The rest may be the start of a sequence the next read finishes,
      // when every byte so far continues it.
      bool continues = true;
      for (std::size_t k = i + 1; k < bytes.size(); ++k) continues &= (bytes[k] & 0xC0) == 0x80;
      if (continues) {
        partial_ = bytes.substr(i);
        break;
      }
      ++i;
      continue;
    }
    char32_t cp = 0;
    std::size_t at = i;
    if (!decode_utf8(std::string_view(bytes).substr(0, i + n), at, cp)) {
      ++i;
      continue;
    }
    i = at;
    if (std::optional<unsigned char> b = cp437_upper_byte(cp)) out.push_back(static_cast<char>(*b));
  }
  return out;
}

Charset console_charset() {
  std::string locale;
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    locale = environment(name);
    if (!locale.empty()) break;
  }
  if (locale.empty() || locale == "C" || locale == "POSIX" || names_utf8(locale)) return Charset::utf8;
  return Charset::cp437;
}

}  // namespace platform::line
