#pragma once
// Code page 437, the character set of every stored text and of the caller's
// line. Only the local screen converts it, to the host terminal's UTF-8.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The Unicode code point shown for a code page 437 byte; bytes below 32 are
// shown as the PC's graphic characters except NUL.
char32_t cp437_code_point(unsigned char c);

std::string cp437_to_utf8(std::string_view cp437_text);

// The byte from 128 up that shows `cp` in code page 437, or nullopt.
std::optional<unsigned char> cp437_upper_byte(char32_t cp);

// Decodes the UTF-8 sequence at `i` into `cp` and moves `i` past it; false
// (and `i` unchanged) when the bytes there are no valid UTF-8: overlong
// forms, surrogates, values above U+10FFFF, a sequence that runs past the end.
bool decode_utf8(std::string_view s, std::size_t& i, char32_t& cp);

// The code page 437 text that a name on the host disk spells. A name in valid
// UTF-8 is read as the characters it spells, and is nullopt when one of them
// has no code page 437 byte; any other bytes are code page 437 as they stand
// (a DOS program sharing the directory writes them so).
std::optional<std::string> cp437_from_host(std::string_view host_text);

}  // namespace platform
