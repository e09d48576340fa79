#pragma once
// The rules every drop-file reader keeps for the values it takes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace doors {

inline constexpr std::size_t kFirstNameMax = 20, kLastNameMax = 30;

// A number of a drop file's line: one that a 16-bit word cannot hold counts
// as 0, so that "-1" can never become the highest security level.
std::uint16_t word_value(std::string_view text);
// A number that names a port or a descriptor: decimal digits only, no sign,
// and no more than a 32-bit int holds; nullopt for anything else (so that
// "abc" or "2147483648" is never taken for 0, the door's own input).
std::optional<std::int32_t> handle_value(std::string_view text);
// The first `n` characters.
std::string cut(std::string_view t, std::size_t n);

}  // namespace doors
