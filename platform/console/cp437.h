#pragma once
// Code page 437, the character set of every stored text and of the caller's
// line. Only the local screen converts it, to the host terminal's UTF-8.

#include <string>
#include <string_view>

namespace platform {

// The Unicode code point shown for a code page 437 byte; bytes below 32 are
// shown as the PC's graphic characters except NUL.
char32_t cp437_code_point(unsigned char c);

std::string cp437_to_utf8(std::string_view cp437_text);

}  // namespace platform
