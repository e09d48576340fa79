// ADDKEY: insertion from the root down, splitting full pages on the way back.

#include <algorithm>
#include <array>

#include "storage/change_window.h"
#include "storage/btree.h"
#include "storage/page_cache.h"

namespace storage {
namespace {

struct Insertion {
  INDEXFILE& f;
  std::string_view key;
  std::int32_t data_ref;
  bool exists = false;
  TAITEM up;  // the item handed up to the parent
};

void insert_after(TAPAGE& page, int high, const TAITEM& item) {
  auto first = page.ITEMARRAY.begin() + high + 1;
  auto last = page.ITEMARRAY.begin() + page.ITEMSONPAGE + 1;
  std::copy_backward(first, last, last + 1);
  page.item(high + 1) = item;
  ++page.ITEMSONPAGE;
}

// Of the 77 items in order, 1 to 38 stay, 39 goes up, 40 to 77 go to a new page.
void split(Insertion& in, page_cache::TASTACKREC& full, int high) {
  std::array<TAITEM, PAGESIZE + 2> all;  // 1-based, 77 items
  TAPAGE& old = full.PAGE;
  std::copy(old.ITEMARRAY.begin() + 1, old.ITEMARRAY.begin() + high + 1, all.begin() + 1);
  all[static_cast<std::size_t>(high + 1)] = in.up;
  std::copy(old.ITEMARRAY.begin() + high + 1, old.ITEMARRAY.begin() + PAGESIZE + 1, all.begin() + high + 2);

  std::int32_t new_ref = 0;
  page_cache::TASTACKREC& fresh = page_cache::create(in.f, new_ref);
  std::copy(all.begin() + 1, all.begin() + ORDER + 1, old.ITEMARRAY.begin() + 1);
  old.ITEMSONPAGE = ORDER;
  std::copy(all.begin() + ORDER + 2, all.end(), fresh.PAGE.ITEMARRAY.begin() + 1);
  fresh.PAGE.ITEMSONPAGE = ORDER;
  in.up = all[ORDER + 1];
  fresh.PAGE.BCKWPAGEREF = in.up.PAGEREF;
  in.up.PAGEREF = new_ref;
  full.UPDATED = true;
  fresh.UPDATED = true;
}

// Returns true when an item is handed up (in.up).
bool insert(Insertion& in, std::int32_t ref, int depth) {
  if (ref == 0) {
    in.up.DATAREF = in.data_ref;
    in.up.PAGEREF = 0;
    in.up.set_key(in.key);
    return true;
  }
  if (depth > kPathLevels) btree::too_deep(in.f, ref);
  const TAPAGE& page = page_cache::fetch(in.f, ref).PAGE;
  btree::PageSearch r = btree::search_page(page, in.key, in.data_ref, in.f.ALLOWDUPLKEYS);
  if (r.found) {
    in.exists = true;
    return false;
  }
  if (!insert(in, page.child(r.high), depth + 1)) return false;
  page_cache::TASTACKREC& b = page_cache::fetch(in.f, ref);  // again: the descent may have evicted it
  if (b.PAGE.ITEMSONPAGE < PAGESIZE) {
    insert_after(b.PAGE, r.high, in.up);
    b.UPDATED = true;
    return false;
  }
  split(in, b, r.high);
  return true;
}

}  // namespace

void ADDKEY(INDEXFILE& f, std::int32_t data_ref, std::string& key) {
  const change_window::Operation op;
  btree::cut_key(f, key);
  Insertion in{f, key, data_ref, false, TAITEM{}};
  if (insert(in, f.RR, 1)) {
    std::int32_t root = 0;
    page_cache::TASTACKREC& b = page_cache::create(f, root);
    b.PAGE.ITEMSONPAGE = 1;
    b.PAGE.BCKWPAGEREF = f.RR;
    b.PAGE.item(1) = in.up;
    f.RR = root;
  }
  OK = !in.exists;
  f.PP = 0;
}

}  // namespace storage
