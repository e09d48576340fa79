#pragma once
// New-upload loading: every new file of the upload directory becomes an
// upload (a file record with no area, keyed in UpLFILE.IDX) with its
// description from the upload directory's Files.BBS and its uploader from
// XferUp.Dat or the BBS's UpLoads.Log.

#include <cstdint>
#include <string_view>

#include "bbslists/session.h"

namespace bbslists {

inline constexpr std::string_view kXferUpFile = "XferUp.Dat";
inline constexpr std::string_view kUploadLogFile = "UpLoads.Log";

// Adds every new upload: first those Files.BBS of the upload directory names
// (with its description), then the rest ("Not provided by user"). Unless
// XferUp.Dat holds lines (it will name the uploaders), each new upload's
// uploader is looked up in UpLoads.Log. Commits the data files at the end.
void LOADNEWUPLOADS(Session& s);

// Sets UPLOADEDBY of file record `record` from the first UpLoads.Log line
// that names `name` as a whole file name; nothing when the log does not open
// or no line names it.
void GETUPLOADER(Session& s, std::string_view name, std::int32_t record);

// What becomes of XferUp.Dat once its lines are applied.
enum class XferUpDisposal {
  recreate_empty,  // the manager: deleted, then made again empty
  remove,          // KAVOBAT: deleted
};

// Gives each file that XferUp.Dat names (by base name, uploads first) the
// uploader of its line, then disposes of the file and commits.
void READXFERUP(Session& s, XferUpDisposal disposal);

}  // namespace bbslists
