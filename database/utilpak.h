#pragma once
// Text helpers for fixed-width fields, shared by every program. The aligning
// and trimming helpers work on texts of at most 80 characters (LSTRING): a
// longer argument is cut to its first 80 characters on entry.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace database {

inline constexpr std::size_t kLStringMax = 80;

void UPCASESTRING(std::string& text);  // "a".."z" to upper case, in place
std::string UPCASECOPY(std::string_view text);
char LOCASECHAR(char c);
std::string TRIMR(std::string_view text);
// The base name of a path text: after the last of `separators`, up to the
// last dot ("C:\UP\GAME.ZIP" gives "GAME").
std::string base_name_of(std::string_view path, std::string_view separators = "\\/:");  // trailing blanks (32 only)
std::string TRIML(std::string_view text);  // leading blanks
// n above 80 counts as 80; longer texts keep their first n characters.
std::string PADL(std::string_view text, int n);      // blanks in front
std::string PADR(std::string_view text, int n);      // blanks behind
std::string PADLZERO(std::string_view text, int n);  // zeros in front
std::string PADC(std::string_view text, int n);      // centred, the odd blank behind
bool FEXISTS(std::string_view file_name);            // a directory search finds a file
std::string INT2ASTR(std::int32_t value);
// A whole number (optional sign, then digits) yields its value, any other text 0.
std::int32_t ASTR2INT(std::string_view text);
// The same number, and nothing for a text that is none (so that a caller can
// tell "0" from a mistake).
std::optional<std::int32_t> whole_number_of(std::string_view text);
// Word n (from 0) of a text cut as a command line is cut into parameters:
// words are separated by blanks and control characters. "" when there is none.
std::string nth_word(std::string_view text, int n);
bool ERASEFILE(std::string_view file_name);  // true when the file was deleted

}  // namespace database
