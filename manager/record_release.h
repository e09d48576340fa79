#pragma once
// Records leaving the database: written back empty, then given to the free
// list of their file.

#include <cstdint>

#include "storage/data_file.h"

namespace manager {

// A description record: its text emptied and its link -1.
void release_description_record(storage::DATAFILE& descs, std::int32_t r);

}  // namespace manager
