#pragma once
// Texts of the database (code page 437) put into a web page: escaped for
// HTML and turned into UTF-8, the PC's box, shade and graphic characters
// included.

#include <cstdint>
#include <string>
#include <string_view>

namespace bbslists {

// Appends `cp437_text` to `out` as UTF-8 page text: "&", "<", ">", '"' and
// "'" become character references, so the text is safe in element content
// and in a quoted attribute alike; a NUL (a blank on the PC's screen)
// becomes a blank, since a page may hold none.
void append_html(std::string& out, std::string_view cp437_text);
std::string html(std::string_view cp437_text);

// Appends `cp437_text` to `out` as the text of a JSON string (without its
// quotes), in UTF-8 as append_html turns it: '"' and "\" escaped, a NUL a
// blank, every other character as itself.
void append_json(std::string& out, std::string_view cp437_text);

// The text without the ANSI colour and cursor sequences (ESC "[" ... a
// letter) a header file may hold for the callers' screens.
std::string without_ansi(std::string_view text);

// A file name as one segment of a relative link: every byte but a letter,
// a digit, ".", "-" and "_" percent-encoded, so a name on disk (code page
// 437 bytes) is reached whatever it holds.
std::string link_to(std::string_view file_name);

// 1234567 as "1,234,567".
std::string grouped_digits(std::int64_t value);

// A file's SIZE as the pages show it, grouped as grouped_digits groups a
// number ("1,234,567"; the blanks around the digits dropped). A text that is
// no run of digits (a damaged record's) goes over as it stands, escaped as
// append_html escapes it.
void append_size(std::string& out, std::string_view size_text);

}  // namespace bbslists
