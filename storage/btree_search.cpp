// Searching and walking an index: FINDKEY, SEARCHKEY, NEXTKEY.

#include "storage/btree.h"
#include "storage/fatal_report.h"
#include "storage/page_cache.h"

namespace storage {
namespace btree {

// A binary search over items 1 to ITEMSONPAGE. On a miss it ends with high = low - 1, where high
// is the last item below the key, or 0 when there is none, so the search goes on in child(high).
// With keys A, C, E and D wanted it ends at low 3, high 2.
PageSearch search_page(const TAPAGE& page, std::string_view key, std::int32_t data_ref, bool duplicates) {
  PageSearch r;
  r.low = 1;
  r.high = page.ITEMSONPAGE;
  while (r.high >= r.low) {
    int i = (r.low + r.high) / 2;
    const TAITEM& it = page.item(i);
    int c = compare_keys(key, it.key());
    if (c == 0 && duplicates) c = data_ref < it.DATAREF ? -1 : (data_ref > it.DATAREF ? 1 : 0);
    if (c <= 0) r.high = i - 1;
    if (c >= 0) r.low = i + 1;
  }
  // A hit at item i moves both bounds, to i + 1 and i - 1, which are 2 apart; a miss leaves them 1
  // apart.
  r.found = r.low - r.high > 1;
  return r;
}

void too_deep(const INDEXFILE& f, std::int32_t page) {
  TASTATUS = kReadFailed;
  fatal_error(f.DATAF.NAME, page);
}

bool descend(INDEXFILE& f, std::string_view key, std::int32_t data_ref) {
  f.PP = 0;
  std::int32_t ref = f.RR;
  while (ref != 0) {
    // Tested before PP grows, so that PATH is not overrun and a cycle in damaged page links ends
    // in a fatal error.
    if (f.PP == kPathLevels) too_deep(f, ref);
    const TAPAGE& page = page_cache::fetch(f, ref).PAGE;
    PageSearch r = search_page(page, key, data_ref, f.ALLOWDUPLKEYS);
    ++f.PP;
    if (r.found) {
      f.PATH[static_cast<std::size_t>(f.PP)] = {ref, r.item()};
      return true;
    }
    f.PATH[static_cast<std::size_t>(f.PP)] = {ref, r.high};
    ref = page.child(r.high);
  }
  return false;
}

}  // namespace btree

namespace {

PATHENTRY& level(INDEXFILE& f, int pp) { return f.PATH[static_cast<std::size_t>(pp)]; }

void return_item(INDEXFILE& f, std::int32_t& data_ref, std::string& key) {
  const PATHENTRY& at = level(f, f.PP);
  const TAITEM& it = page_cache::fetch(f, at.PAGEREF).PAGE.item(at.ITEMARRINDEX);
  data_ref = it.DATAREF;
  key.assign(it.key());
  OK = true;
}

// Levels whose item index is 0 lie before their page's first item; the
// position is the last level that points at an item, or none.
void drop_zero_levels(INDEXFILE& f) {
  while (f.PP > 1 && level(f, f.PP).ITEMARRINDEX == 0) --f.PP;
  // Index 0 at the root too means that the key lies before the whole tree; from PP 0 NEXTKEY
  // starts at the first item.
  if (f.PP > 0 && level(f, f.PP).ITEMARRINDEX == 0) f.PP = 0;
}

}  // namespace

void NEXTKEY(INDEXFILE& f, std::int32_t& data_ref, std::string& key) {
  std::int32_t ref = f.RR;
  if (f.PP > 0) {
    PATHENTRY& at = level(f, f.PP);
    const TAPAGE& page = page_cache::fetch(f, at.PAGEREF).PAGE;
    ref = page.child(at.ITEMARRINDEX);
    if (ref == 0 && at.ITEMARRINDEX < page.ITEMSONPAGE) {
      // Within a leaf the next item is the neighbour: no descent, no climb.
      const TAITEM& it = page.item(++at.ITEMARRINDEX);
      data_ref = it.DATAREF;
      key.assign(it.key());
      OK = true;
      return;
    }
  }
  // Down the left edge of the subtree after the current item, or of the whole tree when PP was 0.
  while (ref != 0) {
    if (f.PP == kPathLevels) btree::too_deep(f, ref);
    ++f.PP;
    level(f, f.PP) = {ref, 0};
    ref = page_cache::fetch(f, ref).PAGE.BCKWPAGEREF;
  }
  // Climb out of pages that are used up. From item 3 of 3 in a leaf below index 1 of its parent,
  // the next item is the parent's item 2.
  while (f.PP > 1 &&
         level(f, f.PP).ITEMARRINDEX == page_cache::fetch(f, level(f, f.PP).PAGEREF).PAGE.ITEMSONPAGE) {
    --f.PP;
  }
  if (f.PP > 0) {
    PATHENTRY& at = level(f, f.PP);
    if (at.ITEMARRINDEX < page_cache::fetch(f, at.PAGEREF).PAGE.ITEMSONPAGE) {
      ++at.ITEMARRINDEX;
      return_item(f, data_ref, key);
      return;
    }
  }
  f.PP = 0;
  OK = false;
}

// Reference 0 sorts before the positive ones, so among duplicates the descent stops just before
// the first and NEXTKEY steps onto it.
void SEARCHKEY(INDEXFILE& f, std::int32_t& data_ref, std::string& key) {
  btree::cut_key(f, key);
  if (btree::descend(f, key, 0)) {
    return_item(f, data_ref, key);
    return;
  }
  drop_zero_levels(f);
  NEXTKEY(f, data_ref, key);
}

void FINDKEY(INDEXFILE& f, std::int32_t& data_ref, std::string& key) {
  btree::cut_key(f, key);
  if (btree::descend(f, key, 0)) {
    return_item(f, data_ref, key);
    return;
  }
  if (!f.ALLOWDUPLKEYS) {
    OK = false;
    return;
  }
  drop_zero_levels(f);
  const std::string wanted = key;  // at most 12 characters: no allocation
  NEXTKEY(f, data_ref, key);
  // NEXTKEY has overwritten key, hence the copy. When a larger key follows, OK is false but key
  // and data_ref hold that item.
  OK = OK && key == wanted;
}

}  // namespace storage
