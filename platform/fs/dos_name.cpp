/*
 * Decides which host names DOS can see and how they match wildcard patterns. dos_name_of checks
 * and upper-cases a name, and matches_pattern compares such a name with a pattern after spreading
 * both into 11 fixed positions.
 */
#include "platform/fs/dos_name.h"

#include <array>
#include <cstring>

#include "platform/base/cp437.h"

namespace platform::fs {
namespace {

bool is_name_char(unsigned char c) {
  if (c >= 0x80) return true;  // every code page 437 letter and sign above ASCII
  if (c >= 'A' && c <= 'Z') return true;
  if (c >= 'a' && c <= 'z') return true;
  if (c >= '0' && c <= '9') return true;
  // strchr also finds the terminating NUL, so zero is ruled out first.
  return c != 0 && std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The 11-character directory form: name padded to 8, extension to 3.
using Fcb = std::array<char, 11>;

void fill_field(std::string_view part, char* out, std::size_t width) {
  std::size_t i = 0;
  for (; i < part.size() && i < width; ++i) {
    // A star fills the rest of its field, and what follows it there is ignored: A*B becomes A and
    // seven question marks.
    if (part[i] == '*') {
      for (; i < width; ++i) out[i] = '?';
      return;
    }
    out[i] = upper(part[i]);
  }
  for (; i < width; ++i) out[i] = ' ';
}

Fcb to_fcb(std::string_view name) {
  Fcb fcb;
  std::size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  fill_field(base, fcb.data(), 8);
  fill_field(ext, fcb.data() + 8, 3);
  return fcb;
}

}  // namespace

std::optional<std::string> dos_name_of(std::string_view host) {
  std::optional<std::string> cp437 = cp437_from_host(host);
  if (!cp437) return std::nullopt;
  std::string_view host_name = *cp437;
  std::size_t dot = host_name.find('.');
  std::size_t base_len = dot == std::string_view::npos ? host_name.size() : dot;
  // The base before the first dot must not be empty, which turns away . and .. as well.
  if (base_len < 1 || base_len > 8) return std::nullopt;
  if (dot != std::string_view::npos) {
    std::size_t ext_len = host_name.size() - dot - 1;
    if (ext_len < 1 || ext_len > 3) return std::nullopt;
  }
  std::string out;
  out.reserve(host_name.size());
  for (std::size_t i = 0; i < host_name.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(host_name[i]);
    if (i == dot) {
      out.push_back('.');
      continue;
    }
    // A second dot fails here: in A.B.C the extension B.C passes the length test as three
    // characters.
    if (!is_name_char(c)) return std::nullopt;
    out.push_back(upper(static_cast<char>(c)));
  }
  return out;
}

bool has_wildcards(std::string_view pattern) {
  return pattern.find_first_of("*?") != std::string_view::npos;
}

bool matches_pattern(std::string_view pattern, std::string_view dos_name) {
  // Spread into fields, a lone star would leave the extension blank and miss A.TXT.
  if (pattern == "*") return true;
  Fcb want = to_fcb(pattern);
  Fcb have = to_fcb(dos_name);
  for (std::size_t i = 0; i < want.size(); ++i) {
    // A question mark also matches padding, so A?.TXT finds A.TXT.
    if (want[i] != '?' && want[i] != have[i]) return false;
  }
  return true;
}

}  // namespace platform::fs
