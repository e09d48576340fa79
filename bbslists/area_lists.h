#pragma once
// The per-area lists the BBS shows: every download area's Files.BBS (or its
// Lists\Files<key>.BBS), the upload directory's Files.BBS, the .DIR lists and
// the reference areas' ASCII and ANSI lists. Each is written whole under a
// temporary name and then put in place (list_file.h).

#include <string_view>

#include "bbslists/file_list.h"
#include "bbslists/session.h"

namespace bbslists {

// Which Files.BBS WRITEFILESBBS writes (the old calls' letters beside).
enum class ListKind {
  download_area,  // "DN"
  uploads,        // "UP"
};

// download_area: the Files.BBS of the area `list` holds (loaded as
// AreaKind::download); nothing without a list. uploads: the upload
// directory's Files.BBS from every upload in name order; in the batch form
// only when there is one at least.
void WRITEFILESBBS(Session& s, ListKind kind, const FileList* list = nullptr);

// The Files.BBS of every download area that has files, in table order; the
// batch form shows each area's description first.
void write_download_lists(Session& s);

// Lists\<prefix><key>.DIR of every download area that has files.
void WRITEDIRFILES(Session& s, std::string_view prefix);

// Lists\<key>Files.ASC and .ANS of every reference area that has files.
void WRITEREFLISTS(Session& s);

}  // namespace bbslists
