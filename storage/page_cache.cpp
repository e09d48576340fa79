#include "storage/page_cache.h"

#include <algorithm>
#include <array>
#include <deque>
#include <unordered_map>
#include <vector>

#include "storage/fatal_report.h"
#include "storage/io_counters.h"

namespace storage::page_cache {
namespace {

struct Buffer {
  TASTACKREC rec;
  int prev = -1;  // neighbours in the order of last use
  int next = -1;
};

// The buffers of one index's pages while pages are held: by page number,
// which runs from 1 to the index's record count, so a table finds a page
// with one look and gives the index's pages in page order.
struct IndexPages {
  std::vector<int> at;  // page number -> buffer, -1 when not in one
  int count = 0;        // buffers in use
};

struct Cache {
  std::deque<Buffer> buffers;  // a deque: a buffer stays where it is while the cache grows
  int lru = -1;                // least recently used first ...
  int mru = -1;                // ... most recently used last
  // Kept while pages are held, when the buffers are many; ten are searched
  // faster one by one.
  std::unordered_map<const INDEXFILE*, IndexPages> held;
  // The index asked about last, which the next question is mostly about.
  const INDEXFILE* last_index = nullptr;
  IndexPages* last_pages = nullptr;
  int holds = 0;
  // One page in its packed form, the largest an index can have.
  std::array<std::uint8_t, static_cast<std::size_t>(index_record_length(MAXKEYLEN))> packed;
};

void link_front(Cache& c, int n);

Cache make_cache() {
  Cache c;
  for (int n = 0; n < PAGESTACKSIZE; ++n) {
    c.buffers.emplace_back();
    link_front(c, n);
  }
  return c;
}

// Built at its first use, not at static initialisation: an index handle of
// static duration may give its pages up before or after anything else.
Cache& cache() {
  static Cache c = make_cache();
  return c;
}

Buffer& slot(Cache& c, int n) { return c.buffers[static_cast<std::size_t>(n)]; }
TASTACKREC& buffer(int n) { return slot(cache(), n).rec; }

void unlink(Cache& c, int n) {
  Buffer& b = slot(c, n);
  (b.prev >= 0 ? slot(c, b.prev).next : c.lru) = b.next;
  (b.next >= 0 ? slot(c, b.next).prev : c.mru) = b.prev;
  b.prev = b.next = -1;
}

void link_front(Cache& c, int n) {
  Buffer& b = slot(c, n);
  b.prev = -1;
  b.next = c.lru;
  (c.lru >= 0 ? slot(c, c.lru).prev : c.mru) = n;
  c.lru = n;
}

void link_back(Cache& c, int n) {
  Buffer& b = slot(c, n);
  b.next = -1;
  b.prev = c.mru;
  (c.mru >= 0 ? slot(c, c.mru).next : c.lru) = n;
  c.mru = n;
}

void make_most_recent(int n) {
  Cache& c = cache();
  if (c.mru == n) return;
  unlink(c, n);
  link_back(c, n);
}

// A released buffer is the first to be taken again.
void make_least_recent(int n) {
  Cache& c = cache();
  unlink(c, n);
  link_front(c, n);
}

// The held pages of the index; nullptr when none is in a buffer, unless
// `make` asks for an empty table then.
IndexPages* held_pages(const INDEXFILE* f, bool make) {
  Cache& c = cache();
  if (c.last_index == f) return c.last_pages;
  IndexPages* pages = nullptr;
  if (make) {
    pages = &c.held[f];
  } else if (auto it = c.held.find(f); it != c.held.end()) {
    pages = &it->second;
  }
  if (pages != nullptr) {
    c.last_index = f;  // table entries stay where they are while others come and go
    c.last_pages = pages;
  }
  return pages;
}

void forget_held() {
  Cache& c = cache();
  c.held.clear();
  c.last_index = nullptr;
  c.last_pages = nullptr;
}

void hold_page(int n, const INDEXFILE* f, std::int32_t ref) {
  IndexPages& pages = *held_pages(f, true);
  const auto at = static_cast<std::size_t>(ref);
  if (at >= pages.at.size()) pages.at.resize(std::max(at + 1, 2 * pages.at.size()), -1);
  pages.at[at] = n;
  ++pages.count;
}

void attach(int n, INDEXFILE& f, std::int32_t ref) {
  TASTACKREC& b = buffer(n);
  b.INDEXFPTR = &f;
  b.PAGEREF = ref;
  if (cache().holds > 0) hold_page(n, &f, ref);
}

void detach(int n) {
  Cache& c = cache();
  TASTACKREC& b = buffer(n);
  if (b.INDEXFPTR != nullptr && c.holds > 0) {
    IndexPages& pages = *held_pages(b.INDEXFPTR, false);
    pages.at[static_cast<std::size_t>(b.PAGEREF)] = -1;
    if (--pages.count == 0) {
      if (c.last_pages == &pages) {
        c.last_index = nullptr;
        c.last_pages = nullptr;
      }
      c.held.erase(b.INDEXFPTR);
    }
  }
  b.INDEXFPTR = nullptr;
  b.UPDATED = false;
}

void write_buffer(TASTACKREC& b) {
  Cache& c = cache();
  pack_page(b.PAGE, b.INDEXFPTR->KEYL, c.packed.data());
  PUTREC(b.INDEXFPTR->DATAF, b.PAGEREF, c.packed.data());
  ++io_counters().page_writes;
  b.UPDATED = false;
}

void release(int n) {
  detach(n);
  make_least_recent(n);
}

// The least recently used buffer, emptied for a new page; while pages are
// held, a new buffer when that one is in use.
int take_buffer() {
  Cache& c = cache();
  int n = c.lru;
  if (buffer(n).INDEXFPTR != nullptr && c.holds > 0) {
    c.buffers.emplace_back();
    n = static_cast<int>(c.buffers.size()) - 1;
    link_front(c, n);
    return n;
  }
  TASTACKREC& b = buffer(n);
  if (b.INDEXFPTR != nullptr && b.UPDATED) write_buffer(b);
  detach(n);
  return n;
}

int find_buffer(const INDEXFILE& f, std::int32_t ref) {
  Cache& c = cache();
  const TASTACKREC& last = buffer(c.mru);  // walks and descents mostly ask for the page just used
  if (last.INDEXFPTR == &f && last.PAGEREF == ref) return c.mru;
  if (c.holds == 0) {
    for (int n = 0; n < static_cast<int>(c.buffers.size()); ++n) {
      if (buffer(n).INDEXFPTR == &f && buffer(n).PAGEREF == ref) return n;
    }
    return -1;
  }
  const IndexPages* pages = held_pages(&f, false);
  if (pages == nullptr || static_cast<std::size_t>(ref) >= pages->at.size() || ref < 0) return -1;
  return pages->at[static_cast<std::size_t>(ref)];
}

// The buffers holding pages of the index, in page order.
std::vector<int> buffers_of(const INDEXFILE& f) {
  Cache& c = cache();
  std::vector<int> out;
  if (c.holds > 0) {
    if (const IndexPages* pages = held_pages(&f, false)) {
      for (int n : pages->at) {
        if (n >= 0) out.push_back(n);
      }
    }
    return out;  // in page order already
  }
  for (int n = 0; n < static_cast<int>(c.buffers.size()); ++n) {
    if (buffer(n).INDEXFPTR == &f) out.push_back(n);
  }
  std::sort(out.begin(), out.end(), [](int a, int b) { return buffer(a).PAGEREF < buffer(b).PAGEREF; });
  return out;
}

// Gives back the free buffers beyond ten, keeping the order of last use.
void shrink() {
  Cache& c = cache();
  forget_held();
  if (c.buffers.size() <= static_cast<std::size_t>(PAGESTACKSIZE)) return;
  std::vector<int> order;
  int free_count = 0;
  for (int n = c.lru; n >= 0; n = slot(c, n).next) {
    order.push_back(n);
    if (buffer(n).INDEXFPTR == nullptr) ++free_count;
  }
  int in_use = static_cast<int>(order.size()) - free_count;
  int free_kept = std::max(0, PAGESTACKSIZE - in_use);
  std::deque<Buffer> kept;
  for (int n : order) {
    if (buffer(n).INDEXFPTR == nullptr) {
      if (free_kept == 0) continue;
      --free_kept;
    }
    kept.emplace_back().rec = buffer(n);
  }
  c.buffers = std::move(kept);
  c.lru = c.mru = -1;
  for (int n = 0; n < static_cast<int>(c.buffers.size()); ++n) link_back(c, n);
}

// The maps of a hold, for the pages already in buffers when it starts.
void index_buffers() {
  Cache& c = cache();
  for (int n = 0; n < static_cast<int>(c.buffers.size()); ++n) {
    const TASTACKREC& b = buffer(n);
    if (b.INDEXFPTR != nullptr) hold_page(n, b.INDEXFPTR, b.PAGEREF);
  }
}

void read_page(INDEXFILE& f, std::int32_t ref, TAPAGE& page) {
  Cache& c = cache();
  // A page reference read from disk is checked before use.
  if (ref < 1 || ref >= f.DATAF.NUMREC) {
    TASTATUS = kReadFailed;
    fatal_error(f.DATAF.NAME, ref);
  }
  GETREC(f.DATAF, ref, c.packed.data());
  ++io_counters().page_reads;
  // Pages are written with at least one item (an emptied root is freed, not
  // written): an empty page on disk is damage that a deletion would read
  // outside of.
  if (!unpack_page(c.packed.data(), f.KEYL, page) || page.ITEMSONPAGE == 0) {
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
    attach(n, f, ref);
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
  attach(n, f, ref);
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
  for (int n : buffers_of(f)) {
    if (buffer(n).UPDATED) write_buffer(buffer(n));
    release(n);
  }
}

void drop_index(INDEXFILE& f) {
  for (int n : buffers_of(f)) release(n);
}

namespace {
bool shared(const INDEXFILE* f) { return f != nullptr && !f->DATAF.aside && !f->DATAF.read_only; }
}  // namespace

bool shared_pages_pending() {
  Cache& c = cache();
  if (c.holds > 0) {
    return std::any_of(c.held.begin(), c.held.end(), [](const auto& h) { return shared(h.first) && h.second.count > 0; });
  }
  for (int n = 0; n < static_cast<int>(c.buffers.size()); ++n) {
    if (buffer(n).UPDATED && shared(buffer(n).INDEXFPTR)) return true;
  }
  return false;
}

void write_shared_pages() {
  Cache& c = cache();
  for (int n = 0; n < static_cast<int>(c.buffers.size()); ++n) {
    if (buffer(n).UPDATED && shared(buffer(n).INDEXFPTR)) write_buffer(buffer(n));
  }
}

std::size_t buffer_count() { return cache().buffers.size(); }

HoldPages::HoldPages() {
  if (cache().holds++ == 0) index_buffers();
}

HoldPages::~HoldPages() {
  if (--cache().holds == 0) shrink();
}

}  // namespace storage::page_cache
