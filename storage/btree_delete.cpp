// DELETEKEY: removal from the root down, replacing an inner item by its
// in-order predecessor and repairing underflowed pages on the way back.

#include <algorithm>

#include "storage/change_window.h"
#include "storage/btree.h"
#include "storage/page_cache.h"

namespace storage {
namespace {

using page_cache::TASTACKREC;

struct Deletion {
  INDEXFILE& f;
  std::string_view key;
  std::int32_t data_ref;
  bool found = false;
  std::int32_t found_ref = 0;  // the data reference of the removed item
};

void remove_item(TAPAGE& page, int i) {
  std::copy(page.ITEMARRAY.begin() + i + 1, page.ITEMARRAY.begin() + page.ITEMSONPAGE + 1,
            page.ITEMARRAY.begin() + i);
  --page.ITEMSONPAGE;
}

void take_key(TAITEM& to, const TAITEM& from) {
  to.DATAREF = from.DATAREF;
  to.KEYLEN = from.KEYLEN;
  to.KEY = from.KEY;
}

// Child a, right neighbour b, separator s + 1 of the parent.
bool repair_from_right(TAPAGE& parent, int s, TASTACKREC& a, TASTACKREC& b, std::int32_t b_ref,
                       INDEXFILE& f) {
  const int a_n = a.PAGE.ITEMSONPAGE;
  const int m = b.PAGE.ITEMSONPAGE;
  const int k = (m - (ORDER - 1)) / 2;
  TAITEM& sep = parent.item(s + 1);
  a.PAGE.item(a_n + 1) = sep;
  a.PAGE.item(a_n + 1).PAGEREF = b.PAGE.BCKWPAGEREF;
  a.UPDATED = true;
  if (k > 0) {
    std::copy(b.PAGE.ITEMARRAY.begin() + 1, b.PAGE.ITEMARRAY.begin() + k, a.PAGE.ITEMARRAY.begin() + a_n + 2);
    take_key(sep, b.PAGE.item(k));
    sep.PAGEREF = b_ref;
    b.PAGE.BCKWPAGEREF = b.PAGE.item(k).PAGEREF;
    std::copy(b.PAGE.ITEMARRAY.begin() + k + 1, b.PAGE.ITEMARRAY.begin() + m + 1, b.PAGE.ITEMARRAY.begin() + 1);
    b.PAGE.ITEMSONPAGE = m - k;
    a.PAGE.ITEMSONPAGE = a_n + k;
    b.UPDATED = true;
    return false;
  }
  std::copy(b.PAGE.ITEMARRAY.begin() + 1, b.PAGE.ITEMARRAY.begin() + m + 1, a.PAGE.ITEMARRAY.begin() + a_n + 2);
  a.PAGE.ITEMSONPAGE = a_n + 1 + m;
  remove_item(parent, s + 1);
  page_cache::free_page(f, b_ref);
  return parent.ITEMSONPAGE < ORDER;
}

// Child a (the parent's last), left neighbour b, separator s of the parent.
bool repair_from_left(TAPAGE& parent, int s, TASTACKREC& a, std::int32_t a_ref, TASTACKREC& b,
                      INDEXFILE& f) {
  const int a_n = a.PAGE.ITEMSONPAGE;
  const int m = b.PAGE.ITEMSONPAGE;
  const int k = (m - (ORDER - 1)) / 2;
  TAITEM& sep = parent.item(s);
  if (k > 0) {
    auto items = a.PAGE.ITEMARRAY.begin();
    std::copy_backward(items + 1, items + a_n + 1, items + a_n + k + 1);
    a.PAGE.item(k) = sep;
    a.PAGE.item(k).PAGEREF = a.PAGE.BCKWPAGEREF;
    std::copy(b.PAGE.ITEMARRAY.begin() + m - k + 2, b.PAGE.ITEMARRAY.begin() + m + 1, items + 1);
    a.PAGE.BCKWPAGEREF = b.PAGE.item(m - k + 1).PAGEREF;
    take_key(sep, b.PAGE.item(m - k + 1));
    sep.PAGEREF = a_ref;
    b.PAGE.ITEMSONPAGE = m - k;
    a.PAGE.ITEMSONPAGE = a_n + k;
    a.UPDATED = true;
    b.UPDATED = true;
    return false;
  }
  b.PAGE.item(m + 1) = sep;
  b.PAGE.item(m + 1).PAGEREF = a.PAGE.BCKWPAGEREF;
  std::copy(a.PAGE.ITEMARRAY.begin() + 1, a.PAGE.ITEMARRAY.begin() + a_n + 1, b.PAGE.ITEMARRAY.begin() + m + 2);
  b.PAGE.ITEMSONPAGE = m + 1 + a_n;
  b.UPDATED = true;
  --parent.ITEMSONPAGE;
  page_cache::free_page(f, a_ref);
  return parent.ITEMSONPAGE < ORDER;
}

// Repairs the underflowed child s (0 = BCKWPAGEREF) of a page with one
// neighbour; true when the parent has underflowed in turn.
bool repair(INDEXFILE& f, std::int32_t parent_ref, int s) {
  TASTACKREC& p = page_cache::fetch(f, parent_ref);
  const std::int32_t a_ref = p.PAGE.child(s);
  p.UPDATED = true;
  if (s < p.PAGE.ITEMSONPAGE) {
    const std::int32_t b_ref = p.PAGE.child(s + 1);
    TASTACKREC& a = page_cache::fetch(f, a_ref);
    TASTACKREC& b = page_cache::fetch(f, b_ref);
    return repair_from_right(p.PAGE, s, a, b, b_ref, f);
  }
  const std::int32_t b_ref = p.PAGE.child(s - 1);
  TASTACKREC& b = page_cache::fetch(f, b_ref);
  TASTACKREC& a = page_cache::fetch(f, a_ref);
  return repair_from_left(p.PAGE, s, a, a_ref, b, f);
}

// Moves the last item of the rightmost leaf below `ref` into item i of the
// page `target`; true when a page on the way underflows.
bool take_predecessor(Deletion& d, std::int32_t ref, std::int32_t target, int i, int depth) {
  if (depth > kPathLevels) btree::too_deep(d.f, ref);
  TASTACKREC& b = page_cache::fetch(d.f, ref);
  const int n = b.PAGE.ITEMSONPAGE;
  const std::int32_t q = b.PAGE.item(n).PAGEREF;
  if (q != 0) {
    if (!take_predecessor(d, q, target, i, depth + 1)) return false;
    return repair(d.f, ref, n);
  }
  const TAITEM predecessor = b.PAGE.item(n);
  --b.PAGE.ITEMSONPAGE;
  b.UPDATED = true;
  const bool under = b.PAGE.ITEMSONPAGE < ORDER;
  TASTACKREC& t = page_cache::fetch(d.f, target);
  take_key(t.PAGE.item(i), predecessor);
  t.UPDATED = true;
  return under;
}

// Returns true when the page `ref` has underflowed.
bool remove(Deletion& d, std::int32_t ref, int depth) {
  if (ref == 0) return false;
  if (depth > kPathLevels) btree::too_deep(d.f, ref);
  TASTACKREC& b = page_cache::fetch(d.f, ref);
  btree::PageSearch r = btree::search_page(b.PAGE, d.key, d.data_ref, d.f.ALLOWDUPLKEYS);
  const std::int32_t child = b.PAGE.child(r.high);
  bool under;
  if (r.found) {
    d.found = true;
    d.found_ref = b.PAGE.item(r.item()).DATAREF;
    if (child == 0) {
      remove_item(b.PAGE, r.item());
      b.UPDATED = true;
      return b.PAGE.ITEMSONPAGE < ORDER;
    }
    under = take_predecessor(d, child, ref, r.item(), depth + 1);
  } else {
    under = remove(d, child, depth + 1);
  }
  return under && repair(d.f, ref, r.high);
}

}  // namespace

void DELETEKEY(INDEXFILE& f, std::int32_t& data_ref, std::string& key) {
  const change_window::Operation op;
  btree::cut_key(f, key);
  Deletion d{f, key, data_ref, false, 0};
  if (remove(d, f.RR, 1)) {
    TASTACKREC& root = page_cache::fetch(f, f.RR);
    if (root.PAGE.ITEMSONPAGE == 0) {
      const std::int32_t old = f.RR;
      f.RR = root.PAGE.BCKWPAGEREF;
      page_cache::free_page(f, old);
    }
  }
  if (d.found && !f.ALLOWDUPLKEYS) data_ref = d.found_ref;
  OK = d.found;
  f.PP = 0;
}

}  // namespace storage
