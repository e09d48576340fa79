/*
 * Turns number fields of a drop file into bounded integers and shortens text, with bad input
 * becoming 0 or nullopt.
 */
#include "doors/drop_values.h"

#include <algorithm>
#include <charconv>

#include "database/utilpak.h"

namespace doors {

std::uint16_t word_value(std::string_view text) {
  const std::int32_t n = database::ASTR2INT(text);
  return n < 0 || n > 65535 ? 0 : static_cast<std::uint16_t>(n);
}

std::optional<std::int32_t> handle_value(std::string_view text) {
  // The digit test must come first, since from_chars itself would accept "-1"; overflow is left to
  // its error code.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  std::int32_t n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return n;
}

std::string cut(std::string_view t, std::size_t n) { return std::string(t.substr(0, std::min(n, t.size()))); }

}  // namespace doors
