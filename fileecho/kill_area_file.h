#pragma once
// A file of an area out of the system as the manager's kill takes it, for a
// TIC's Replaces: the file from its directory first (its removal synced),
// then the record with its keys and lines (database/file_removal.h). A kill
// between two steps leaves a record whose file is gone; the same toss run
// again (the TIC is still there) finishes it, and the crash repair of the
// next start puts the keys in line with the records.

#include <cstdint>
#include <string>

#include "bbslists/session.h"

namespace fileecho {

// False, with `error_text`, when the file is there and will not go; then
// nothing else changed. A file already gone is passed over.
// REQUIRES: `record` names a file record in use; `host_path` is its file.
bool kill_area_file(bbslists::Session& s, std::int32_t record, const std::string& host_path, std::string& error_text);

}  // namespace fileecho
