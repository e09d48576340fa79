#pragma once
// The page cache: ten buffers shared by every open index, replaced least
// recently used first. A modified page reaches the disk only when its
// buffer is taken for another page or its index is closed.
//
// REQUIRES of callers: a page reference is used only until the next call
// that may take a buffer, except that the three most recently used pages
// always stay (the most a single tree step holds at once).

#include <cstdint>

#include "storage/index_file.h"
#include "storage/index_page.h"

namespace storage::page_cache {

struct TASTACKREC {
  TAPAGE PAGE;
  INDEXFILE* INDEXFPTR = nullptr;  // none when free
  std::int32_t PAGEREF = 0;
  bool UPDATED = false;
};

// The buffer holding page `ref` of the index, read from disk if needed.
TASTACKREC& fetch(INDEXFILE& f, std::int32_t ref);
// A buffer for a new, empty page; its number is taken as for a new record.
TASTACKREC& create(INDEXFILE& f, std::int32_t& ref);
// Frees page `ref`: its buffer is released unwritten and the record joins the free chain.
void free_page(INDEXFILE& f, std::int32_t ref);
// Writes the index's modified pages and releases its buffers.
void write_index(INDEXFILE& f);
// Releases the index's buffers without writing them.
void drop_index(INDEXFILE& f);

}  // namespace storage::page_cache
