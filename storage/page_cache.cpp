#include "storage/page_cache.h"

#include <array>

#include "storage/fatal_report.h"
#include "storage/io_counters.h"

namespace storage::page_cache {
namespace {

std::array<TASTACKREC, PAGESTACKSIZE> g_stack;
// Buffer numbers in order of last use, least recently used first.
std::array<int, PAGESTACKSIZE> g_map = [] {
  std::array<int, PAGESTACKSIZE> m{};
  for (int i = 0; i < PAGESTACKSIZE; ++i) m[static_cast<std::size_t>(i)] = i;
  return m;
}();
// One page in its packed form, the largest an index can have.
std::array<std::uint8_t, static_cast<std::size_t>(index_record_length(MAXKEYLEN))> g_packed;

TASTACKREC& buffer(int n) { return g_stack[static_cast<std::size_t>(n)]; }

void make_most_recent(int n) {
  if (g_map.back() == n) return;
  std::size_t at = 0;
  while (g_map[at] != n) ++at;
  for (; at + 1 < g_map.size(); ++at) g_map[at] = g_map[at + 1];
  g_map.back() = n;
}

void write_buffer(TASTACKREC& b) {
  pack_page(b.PAGE, b.INDEXFPTR->KEYL, g_packed.data());
  PUTREC(b.INDEXFPTR->DATAF, b.PAGEREF, g_packed.data());
  ++io_counters().page_writes;
  b.UPDATED = false;
}

// A released buffer is the first to be taken again.
void make_least_recent(int n) {
  std::size_t at = 0;
  while (g_map[at] != n) ++at;
  for (; at > 0; --at) g_map[at] = g_map[at - 1];
  g_map.front() = n;
}

void release(int n) {
  buffer(n).INDEXFPTR = nullptr;
  buffer(n).UPDATED = false;
  make_least_recent(n);
}

// The least recently used buffer, emptied for a new page.
int take_buffer() {
  int n = g_map.front();
  TASTACKREC& b = buffer(n);
  if (b.INDEXFPTR != nullptr && b.UPDATED) write_buffer(b);
  b.INDEXFPTR = nullptr;
  return n;
}

int find_buffer(const INDEXFILE& f, std::int32_t ref) {
  const int mru = g_map.back();  // walks and descents mostly ask for the page just used
  if (buffer(mru).INDEXFPTR == &f && buffer(mru).PAGEREF == ref) return mru;
  for (int n = 0; n < PAGESTACKSIZE; ++n) {
    if (buffer(n).INDEXFPTR == &f && buffer(n).PAGEREF == ref) return n;
  }
  return -1;
}

void read_page(INDEXFILE& f, std::int32_t ref, TAPAGE& page) {
  // A page reference read from disk is checked before use.
  if (ref < 1 || ref >= f.DATAF.NUMREC) {
    TASTATUS = kReadFailed;
    fatal_error(f.DATAF.NAME, ref);
  }
  GETREC(f.DATAF, ref, g_packed.data());
  ++io_counters().page_reads;
  // Pages are written with at least one item (an emptied root is freed, not
  // written): an empty page on disk is damage that a deletion would read
  // outside of.
  if (!unpack_page(g_packed.data(), f.KEYL, page) || page.ITEMSONPAGE == 0) {
    TASTATUS = kReadFailed;
    fatal_error(f.DATAF.NAME, ref);
  }
}

}  // namespace

TASTACKREC& fetch(INDEXFILE& f, std::int32_t ref) {
  int n = find_buffer(f, ref);
  if (n < 0) {
    n = take_buffer();
    TASTACKREC& b = buffer(n);
    read_page(f, ref, b.PAGE);
    b.INDEXFPTR = &f;
    b.PAGEREF = ref;
    b.UPDATED = false;
  }
  make_most_recent(n);
  return buffer(n);
}

TASTACKREC& create(INDEXFILE& f, std::int32_t& ref) {
  int n = take_buffer();
  ref = detail::take_record_number(f.DATAF);
  TASTACKREC& b = buffer(n);
  b.PAGE.ITEMSONPAGE = 0;
  b.PAGE.BCKWPAGEREF = 0;
  b.INDEXFPTR = &f;
  b.PAGEREF = ref;
  b.UPDATED = true;
  make_most_recent(n);
  return b;
}

void free_page(INDEXFILE& f, std::int32_t ref) {
  int n = find_buffer(f, ref);
  if (n >= 0) release(n);
  DELETEREC(f.DATAF, ref);
}

void write_index(INDEXFILE& f) {
  for (int n = 0; n < PAGESTACKSIZE; ++n) {
    if (buffer(n).INDEXFPTR != &f) continue;
    if (buffer(n).UPDATED) write_buffer(buffer(n));
    release(n);
  }
}

void drop_index(INDEXFILE& f) {
  for (int n = 0; n < PAGESTACKSIZE; ++n) {
    if (buffer(n).INDEXFPTR == &f) release(n);
  }
}

}  // namespace storage::page_cache
