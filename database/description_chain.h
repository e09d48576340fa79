#pragma once
// A file's description: the chain of lines from its DESCRECNUM along
// NEXTDESCRECNUM to -1.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "storage/data_file.h"

namespace database {

// The record numbers of the chain that starts at `first`, in order. A link
// outside KAVODesc.DAT ends the chain there, and so does a chain longer
// than the file (a damaged one that loops), so that a walk always ends.
std::vector<std::int32_t> description_chain(storage::DATAFILE& descs, std::int32_t first);

// The texts of the same chain, each record read once; at most `limit` of
// them (a pane shows a few lines and need not walk a damaged chain).
std::vector<std::string> description_texts(storage::DATAFILE& descs, std::int32_t first,
                                           std::size_t limit = SIZE_MAX);

}  // namespace database
