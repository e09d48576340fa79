#pragma once
// Description texts from outside turned into the lines of a description
// chain: several texts (a list entry and its continuation lines, the lines
// of a FILE_ID.DIZ) each cut at blanks by SPLITDESC, at most the seven lines
// of 50 characters a description holds.

#include <string>
#include <string_view>
#include <vector>

namespace bbslists {

// The lines of `texts`, each cut by SPLITDESC, in order; the first seven.
// No texts give no lines.
std::vector<std::string> description_pieces(const std::vector<std::string>& texts);

// The text of a FILE_ID.DIZ (or DESC.SDI) as description lines: its bytes
// are code page 437 and stay so; a ^Z ends the text, as it ends a DOS text
// file; every other control character but the tab is dropped; lines end at
// CR LF, LF or a lone CR and lose their trailing blanks and tabs; blank
// lines at the start and the end are dropped; the rest is cut as
// description_pieces cuts. Empty when nothing but blanks is left.
std::vector<std::string> diz_description(std::string_view bytes);

}  // namespace bbslists
