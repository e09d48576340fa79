#pragma once
// The whole of an index in key order, for a program that needs every item
// (a list writer): the file read in one read and its tree walked in memory,
// instead of NEXTKEY's descent through the page cache, one read per page.

#include <cstdint>
#include <vector>

#include "storage/index_file.h"

namespace storage {

// Every item's data reference in key order: what NEXTKEY gives from the
// first item to the last. Pages are checked as a read through the cache
// checks them (a reference outside the file, an item count of 0 or above
// 76, a descent deeper than kPathLevels: the fatal report naming the page),
// and a tree giving more items than its pages can hold (one whose pages are
// reached twice) ends the same way.
// REQUIRES: no page of the index was modified since it was opened (the walk
// reads the disk, not the cache).
std::vector<std::int32_t> data_refs_in_order(INDEXFILE& f);

}  // namespace storage
