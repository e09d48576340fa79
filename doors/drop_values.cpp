/*
 * Turns drop-file text into bounded values: numbers outside 0 to 65535 become 0, and long text is
 * clipped.
 */
#include "doors/drop_values.h"

#include <algorithm>

#include "database/utilpak.h"

namespace doors {

std::uint16_t word_value(std::string_view text) {
  const std::int32_t n = database::ASTR2INT(text);
  return n < 0 || n > 65535 ? 0 : static_cast<std::uint16_t>(n);
}

std::string cut(std::string_view t, std::size_t n) { return std::string(t.substr(0, std::min(n, t.size()))); }

}  // namespace doors
