#pragma once
// Pieces shared by the tree operations: the search within one page, the
// descent from the root, and the key cut.

#include <cstdint>
#include <string>
#include <string_view>

#include "storage/index_file.h"
#include "storage/index_page.h"

namespace storage::btree {

struct PageSearch {
  int low = 1;
  int high = 0;
  bool found = false;
  // The matching item when found; else the keys below lie in child(high).
  int item() const { return high + 1; }
};

// Binary search over items 1..n: a pair that is smaller or equal moves high
// below i, greater or equal moves low above i; found when low - high > 1.
// With duplicates (key, data reference) pairs compare, else keys alone.
PageSearch search_page(const TAPAGE& page, std::string_view key, std::int32_t data_ref, bool duplicates);

inline void cut_key(const INDEXFILE& f, std::string& key) {
  if (key.size() > static_cast<std::size_t>(f.KEYL)) key.resize(static_cast<std::size_t>(f.KEYL));
}

// Descends from the root, recording the page and item index of each level in
// PATH; true when the pair itself was found (PATH[PP] is then at it).
bool descend(INDEXFILE& f, std::string_view key, std::int32_t data_ref);

// A tree deeper than the search path can hold is a damaged file.
[[noreturn]] void too_deep(const INDEXFILE& f, std::int32_t page);

}  // namespace storage::btree
