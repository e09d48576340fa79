#pragma once
// New-upload loading: every new file of the upload directory becomes an
// upload (a file record with no area, keyed in UpLFILE.IDX) with its
// description from the upload directory's Files.BBS and its uploader from
// XferUp.Dat or the BBS's UpLoads.Log.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bbslists/session.h"

namespace bbslists {

inline constexpr std::string_view kXferUpFile = "XferUp.Dat";
inline constexpr std::string_view kUploadLogFile = "UpLoads.Log";

// Follows the file's name in the note on a link passed over.
inline constexpr std::string_view kLinkNotEntered = " is a link: not entered";

// Adds every new upload: first those Files.BBS of the upload directory names
// (with its description), then the rest ("Not provided by user"). A
// symbolic link is never entered: it gets one note, "NAME is a link: not
// entered", written as a console line in the batch program and returned to
// the manager, which shows it. Unless
// XferUp.Dat holds lines (it will name the uploaders), each new upload's
// uploader is looked up in UpLoads.Log (the first line that names it as a
// whole file name) before its record is written. Commits the data files at
// the end.
std::vector<std::string> LOADNEWUPLOADS(Session& s);

// What becomes of XferUp.Dat once its lines are applied.
enum class XferUpDisposal {
  recreate_empty,  // the manager: deleted, then made again empty
  remove,          // KAVOBAT: deleted
};

// Gives each file that XferUp.Dat names (by base name, uploads first) the
// uploader of its line, then disposes of the file and commits.
void READXFERUP(Session& s, XferUpDisposal disposal);

}  // namespace bbslists
