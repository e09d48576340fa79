#pragma once
// A file taken out of the database (the manager's kill, a file a file echo
// replaces): its keys, then its record (marked 'X' and freed), synced, then
// its description lines, freed and synced. Stopped between two steps, the
// next start's repair frees lines no record reaches and rebuilds the keys;
// never a record whose lines are gone.

#include <cstdint>
#include <string_view>

#include "database/record_files.h"

namespace database {

// REQUIRES: the record files are open; record `n` is a file in use.
void remove_file_record(std::string_view program_dir, RecordFiles& db, std::int32_t n);

}  // namespace database
