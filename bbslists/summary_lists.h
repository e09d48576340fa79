#pragma once
// The lists that span many areas or the backup disks, in the Lists
// directory: AllFiles.Lst, the special lists of KAVOBAT's -S, BakUpDsk.Lst.

#include <string_view>

#include "bbslists/file_list.h"
#include "bbslists/session.h"

namespace bbslists {

// Every download area with files whose LEVEL is not above `level` (a text;
// not a number counts as 0), with headings, counts and the list end of the
// caller's form. The batch form starts with the lines of Lists\AllFiles.Hdr.
void WRITEALLFILES(Session& s, std::string_view level);

// Lists\<name> (".LST" added to a name without a dot) for the areas of
// `special`, in their order, after the lines of its header file (the name up
// to its first dot and "Hdr").
void WRITESPECIALLIST(Session& s, std::string_view name, const SpecialAreaList& special);

// Lists\BakUpDsk.Lst: the files of every backup floppy, group by group.
void WRITEBACKUPLIST(Session& s);

}  // namespace bbslists
