#pragma once
// The entry layouts of the lists, one file at a time, written straight into
// the list: the FILES.BBS entry, the 23-column entry of the .DIR and summary
// lists, and the reference lists' ASCII and ANSI entries.

#include <string_view>

#include "bbslists/file_list.h"
#include "bbslists/list_file.h"

namespace bbslists {

// FILENAM in 13 columns, then every description line and one blank, all on
// one line; then, when UPLOADEDBY has three characters or more, 31 blanks
// and "<Uploaded by: " UPLOADEDBY ">".
void WRITEBBSENTRY(const ListedFile& f, ListFile& out);

// FILENAM in 13 columns, SIZE right-aligned in 8, two blanks, the first
// description line; each further line after 23 blanks.
void WRITELISTENTRY(const ListedFile& f, ListFile& out);

// The reference lists' entry: the ASCII lines (the 23-column entry, with
// "OffLine   " in place of the size for "NOSIZE") and the ANSI lines.
void WRITECOLORENTRY(const ListedFile& f, std::string_view size_mode, ListFile& ascii, ListFile& ansi);

}  // namespace bbslists
