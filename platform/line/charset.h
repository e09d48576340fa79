#pragma once
// The character set of a caller's terminal. Every stored text and all the
// door writes is code page 437; a terminal that speaks UTF-8 is sent each
// character as its Unicode character (the table of platform/base, which the
// web pages use too), and what it types is read back into code page 437.
// ASCII, its control characters included, is the same in both, so the
// door's colour sequences, line ends and bells pass unchanged.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::line {

enum class Charset { cp437, utf8 };

// "CP437" or "UTF-8", as the sysop's status line shows it.
std::string_view charset_name(Charset c);

// Appends the bytes a UTF-8 terminal is sent for `cp437`.
void append_terminal_utf8(std::string& out, std::string_view cp437);
// How many of those bytes the one byte `c` becomes (1 to 3).
std::size_t terminal_utf8_size(unsigned char c);

// What a UTF-8 terminal types, as code page 437 bytes: ASCII as it is, a
// character of the upper half of code page 437 as its byte. Anything else
// is dropped: a character code page 437 has not, bytes that are no UTF-8,
// and the PC's pictures of control characters (a typed heart would be
// Ctrl-C). A sequence cut between two reads is finished by the next.
class Utf8Input {
 public:
  std::string take(std::string_view raw);

 private:
  std::string partial_;  // the start of a sequence, at most three bytes
};

// The console's own locale, as the C library reads it from the
// environment (the first of LC_ALL, LC_CTYPE and LANG that is set): UTF-8
// when it names UTF-8, or when it names no character set at all (unset,
// "C", "POSIX": plain ASCII, which says nothing of the terminal, and where
// the door has always written UTF-8); code page 437 for any other (a
// locale of an 8-bit character set).
Charset console_charset();

}  // namespace platform::line
