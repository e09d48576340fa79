/*
 * Reads and writes addresses of the form zone:net/node with an optional .point. The parser moves
 * one position through the text, each helper advancing it past what it accepts, and the search
 * through free text tries that parser on each word.
 */
#include "fileecho/fido_address.h"

#include <cctype>
#include <vector>

namespace fileecho {
namespace {

constexpr int kMaxPart = 65535;

// Reads a number at `pos`, moving past it; false when no digit is there or
// it is too large.
bool number_at(std::string_view t, std::size_t& pos, int& out) {
  const std::size_t start = pos;
  long value = 0;
  // Six digits keep `value` small enough for any long, yet let 65536 be seen as too large; a
  // seventh digit stays behind and fails the caller's next check.
  while (pos < t.size() && std::isdigit(static_cast<unsigned char>(t[pos])) != 0 && pos - start < 6) {
    value = value * 10 + (t[pos] - '0');
    ++pos;
  }
  if (pos == start || value > kMaxPart) return false;
  out = static_cast<int>(value);
  return true;
}

bool take(std::string_view t, std::size_t& pos, char c) {
  if (pos >= t.size() || t[pos] != c) return false;
  ++pos;
  return true;
}

}  // namespace

std::optional<Address> parse_address(std::string_view text) {
  const std::size_t at = text.find('@');
  if (at != std::string_view::npos) text = text.substr(0, at);
  Address a;
  std::size_t pos = 0;
  if (!number_at(text, pos, a.zone) || !take(text, pos, ':') || !number_at(text, pos, a.net) ||
      !take(text, pos, '/') || !number_at(text, pos, a.node)) {
    return std::nullopt;
  }
  // A dot must have a number behind it: "1:2/3." is refused, while "1:2/3" keeps the point Address
  // starts with.
  if (take(text, pos, '.') && !number_at(text, pos, a.point)) return std::nullopt;
  if (pos != text.size()) return std::nullopt;
  return a;
}

std::string address_text(const Address& a) {
  std::string t = std::to_string(a.zone) + ":" + std::to_string(a.net) + "/" + std::to_string(a.node);
  if (a.point != 0) t += "." + std::to_string(a.point);
  return t;
}

std::optional<Address> address_in(std::string_view text) {
  std::optional<Address> last;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == ',')) ++i;
    const std::size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != ',') ++i;
    if (i > start) {
      // A later match replaces an earlier one, so "1:2/3, 4:5/6" gives 4:5/6.
      if (std::optional<Address> a = parse_address(text.substr(start, i - start))) last = a;
    }
  }
  return last;
}

}  // namespace fileecho
