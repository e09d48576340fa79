#pragma once
// The fields of a file record that come from the directory search that
// found the file: its size and its date.

#include <cstdint>
#include <string>

#include "platform/fs/dir_search.h"

namespace database {

// The size as SIZE holds it: decimal digits, of more than seven only the first seven.
std::string size_text(std::int64_t bytes);

// The packed date of the file's stamp. A stamp that is no valid date gives
// today's date, and the file's stamp on disk is set to now so that the two
// agree; a stamp that cannot be set is let be.
std::uint16_t date_of_found_file(const platform::fs::DirEntry& found);

}  // namespace database
