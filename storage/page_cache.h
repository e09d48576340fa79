#pragma once
// The page cache: buffers shared by every open index, replaced least
// recently used first. A modified page reaches the disk only when its
// buffer is taken for another page or its index is closed.
//
// It holds PAGESTACKSIZE (10) buffers. A long routine that fills indexes
// (an import, a rebuild) may hold pages instead (HoldPages): while it does,
// no buffer in use is taken for another page, so every page of the indexes
// it touches is read at most once and written once, when its index closes.
// The files come out byte for byte as with ten buffers: a page's number is
// taken when it is created, not when it is written.
//
// REQUIRES of callers: a page reference is used only until the next call
// that may take a buffer, except that the three most recently used pages
// always stay (the most a single tree step holds at once).

#include <cstddef>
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
// Writes the index's modified pages (in page order) and releases its buffers.
void write_index(INDEXFILE& f);
// Releases the index's buffers without writing them.
void drop_index(INDEXFILE& f);

// Whether a page of an index that readers open (not `aside`) waits modified
// in the cache; while pages are held, whether any such index has pages in
// it at all (an index filled under a hold is whole only when it closes).
bool shared_pages_pending();
// Writes every modified page of such indexes, keeping the buffers: what a
// reader finds on disk is then what the cache holds.
void write_shared_pages();

// Buffers in use or free (for tests and benchmarks).
std::size_t buffer_count();

// While one lives, the cache grows instead of replacing a page. Holds nest.
// When the last ends, the buffers beyond ten that are free are given back;
// REQUIRES for the memory to go: the indexes filled under it are closed.
class HoldPages {
 public:
  HoldPages();
  ~HoldPages();
  HoldPages(const HoldPages&) = delete;
  HoldPages& operator=(const HoldPages&) = delete;
};

}  // namespace storage::page_cache
