#pragma once
// The key edits the programs make one at a time: open the index, make one
// change, close it again, so that a failure leaves the least behind.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "database/db_files.h"
#include "storage/index_file.h"

namespace database {

// What an edit does when its index does not open.
enum class IfMissing {
  pass_over,  // nothing (cross-reference indexes of the verifier)
  fatal,      // the fatal report 103 naming the index
  make,       // an empty index is made first (test boards, first runs)
};

// Opens an index that must be there: one that does not open is the fatal
// report 103 (file not open) naming it.
void open_required_index(storage::INDEXFILE& ix, std::string_view program_dir, std::string_view name, IndexKind kind);

// Makes the index anew, empty, and closes it.
void make_empty_index(std::string_view program_dir, std::string_view name, IndexKind kind);

// The data references of every item of the index, in key order; none when
// the index does not open (OK false then).
std::vector<std::int32_t> data_refs_in_key_order(std::string_view program_dir, std::string_view name, IndexKind kind);

// Adds or removes one item. Both return false when the index did not open
// (IfMissing::pass_over); otherwise OK says whether the change was made.
bool add_one_key(std::string_view program_dir, std::string_view name, IndexKind kind, std::string key,
                 std::int32_t ref, IfMissing if_missing = IfMissing::fatal);
bool delete_one_key(std::string_view program_dir, std::string_view name, IndexKind kind, std::string key,
                    std::int32_t ref, IfMissing if_missing = IfMissing::fatal);

}  // namespace database
