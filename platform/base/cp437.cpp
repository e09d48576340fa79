/*
 * Converts between code page 437 bytes and Unicode, with UTF-8 as the outside form. Two constant
 * tables give the code point of a byte, and a map built from them on first use answers the other
 * way. Text going out passes through the tables and the UTF-8 encoder; a host name coming in is
 * decoded one sequence at a time and looked up in the map.
 */
#include "platform/base/cp437.h"

#include <unordered_map>

namespace platform {
namespace {

// Bytes 0..31 as the PC screen shows them, then 127..255.
constexpr char32_t kLow[32] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

// Indexed by byte minus 127: byte 0x80 is kHigh[1], U+00C7.
constexpr char32_t kHigh[129] = {
    0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8,
    0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB,
    0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3,
    0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB,
    0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551,
    0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E,
    0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565,
    0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590,
    0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9,
    0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7,
    0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// Has no four-byte form, so `cp` must be below 0x10000, as every table value is. U+2302 becomes E2
// 8C 82.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

// `i` must be below s.size(), since the lead byte is read before any length test. `cp` may be
// changed even when the result is false.
bool decode_utf8(std::string_view s, std::size_t& i, char32_t& cp) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = byte(i);
  std::size_t n = 0;  // continuation bytes
  if (lead < 0x80) n = 0;
  else if ((lead >> 5) == 0x6) n = 1;
  else if ((lead >> 4) == 0xE) n = 2;
  else if ((lead >> 3) == 0x1E) n = 3;
  else return false;
  if (i + n >= s.size()) return false;  // the sequence runs past the end
  // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three continuation
  // bytes.
  cp = n == 0 ? lead : static_cast<char32_t>(lead & (0x3F >> n));
  for (std::size_t k = 1; k <= n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  // The smallest value that needs each length. C0 80 decodes to 0, below 0x80, and is refused as
  // overlong.
  static constexpr char32_t least[] = {0, 0x80, 0x800, 0x10000};
  if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  i += n + 1;
  return true;
}

namespace {

// Both loops start at 1, so U+0000 has no entry and a lookup of it fails.
const std::unordered_map<char32_t, char>& cp437_bytes() {
  static const std::unordered_map<char32_t, char> table = [] {
    std::unordered_map<char32_t, char> t;
    for (int c = 255; c >= 1; --c) t[cp437_code_point(static_cast<unsigned char>(c))] = static_cast<char>(c);
    // Adds the control codes beside their graphics: U+000A and U+25D9 both give byte 10.
    for (char32_t c = 1; c < 128; ++c) t[c] = static_cast<char>(c);  // plain ASCII is itself
    return t;
  }();
  return table;
}

}  // namespace

char32_t cp437_code_point(unsigned char c) {
  if (c < 32) return kLow[c];
  if (c < 127) return c;
  return kHigh[c - 127];
}

// A character found only below 128 counts as missing: U+263A is byte 1 and gives nullopt, U+00C7
// gives 0x80.
std::optional<unsigned char> cp437_upper_byte(char32_t cp) {
  auto it = cp437_bytes().find(cp);
  if (it == cp437_bytes().end() || static_cast<unsigned char>(it->second) < 128) return std::nullopt;
  return static_cast<unsigned char>(it->second);
}

// Control bytes come out as graphics too: byte 10 becomes U+25D9, not a line feed, so a caller
// must send line ends separately.
std::string cp437_to_utf8(std::string_view cp437_text) {
  std::string out;
  out.reserve(cp437_text.size() * 2);
  for (char c : cp437_text) append_utf8(out, cp437_code_point(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace platform

namespace platform {

std::optional<std::string> cp437_from_host(std::string_view host_text) {
  std::string out;
  out.reserve(host_text.size());
  for (std::size_t i = 0; i < host_text.size();) {
    char32_t cp = 0;
    // One invalid sequence makes the whole name raw bytes, and what was converted so far is
    // dropped: 41 80 comes back unchanged because 80 cannot start a sequence.
    if (!decode_utf8(host_text, i, cp)) return std::string(host_text);
    if (cp == 0) return std::nullopt;
    auto it = cp437_bytes().find(cp);
    if (it == cp437_bytes().end()) return std::nullopt;
    out.push_back(it->second);
  }
  return out;
}

}  // namespace platform
