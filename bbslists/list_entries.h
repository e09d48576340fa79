#pragma once
// The entry layouts of the lists, one file at a time, written straight into
// the list: the FILES.BBS entry, the 23-column entry of the .DIR and summary
// lists, and the reference lists' ASCII and ANSI entries.

#include <string>
#include <vector>

#include "bbslists/list_file.h"
#include "bbslists/session.h"
#include "database/records.h"

namespace bbslists {

using Lines = std::vector<std::string>;

// The file's description lines, in chain order (every file has one at
// least): the run's cached lines, or `scratch` filled from the disk.
const Lines& description_lines(Session& s, const database::FILEDATATYPE& f, Lines& scratch);

// FILENAM in 13 columns, then every description line and one blank, all on
// one line; then, when UPLOADEDBY has three characters or more, 31 blanks
// and "<Uploaded by: " UPLOADEDBY ">".
void WRITEBBSENTRY(Session& s, const database::FILEDATATYPE& f, ListFile& out);

// FILENAM in 13 columns, SIZE right-aligned in 8, two blanks, the first
// description line; each further line after 23 blanks.
void WRITELISTENTRY(Session& s, const database::FILEDATATYPE& f, ListFile& out);

// The reference lists' entry: the ASCII lines (the 23-column entry, with
// "OffLine   " in place of the size for "NOSIZE") and the ANSI lines.
void WRITECOLORENTRY(Session& s, const database::FILEDATATYPE& f, std::string_view size_mode, ListFile& ascii,
                     ListFile& ansi);

}  // namespace bbslists
