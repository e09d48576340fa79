/*
 * Moves the highlight of a paged list. A cursor holds the entry (index) and its row on the page,
 * so the page's top entry is index - row, and each move has to change the two together. reset sets
 * the limits from the entry count, MOVECURSOR applies one key, and LETTERJUMP is built from such
 * moves.
 */
#include "manager/pick_cursor.h"

#include <algorithm>

namespace manager {
namespace {

constexpr char kUpTriangle = 30, kDownTriangle = 31, kShade = static_cast<char>(176);

void move_up(PickCursor& c, std::int32_t n) {
  if (c.index == 0) {
    c.index = c.last;
    c.row = n - 1;
  } else if (c.row > 0) {
    --c.index;
    --c.row;
  } else if (c.index < n) {
    // The page starts partway into the first n entries; the new row makes it start at entry 0.
    // From index 3 in row 0, index becomes 2 and row 2.
    c.row = c.index % n - 1;
    --c.index;
  } else {
    --c.index;
    c.row = n - 1;  // the previous page
  }
}

void move_down(PickCursor& c, std::int32_t n) {
  if (c.index == c.last) {
    c.index = c.row = 0;
  } else if (c.row < n - 1) {
    ++c.index;
    ++c.row;
  } else if (c.index + n > c.last) {
    // With 20 entries and 15 rows, moving down from index 14 gives row 14 - 19 % 15 = 10 and index
    // 15, so the page shows entries 5 to 19.
    c.row = n - 1 - c.last % n;  // the final page, ending on the last entry
    ++c.index;
  } else {
    ++c.index;
    c.row = 0;  // the next page
  }
}

void to_end(PickCursor& c, std::int32_t n) {
  c.index = c.last;
  c.row = n - 1;
}

void page_up(PickCursor& c, std::int32_t n) {
  if (c.index - n < 0) {
    to_end(c, n);
  } else if (c.index - 2 * n < 0) {
    c.index -= n;
    c.row = c.index % n;  // the first page
  } else {
    // The row stays, so the whole page shifts by n entries.
    c.index -= n;
  }
}

void page_down(PickCursor& c, std::int32_t n) {
  if (c.index == c.last) {
    c.index = c.row = 0;
  } else if (c.last <= n) {
    // one page (and one entry more): nothing to page to
  } else if (c.index + n >= c.last || c.index + 2 * n >= c.last) {
    // With 50 entries and 15 rows, index 18 still pages to 33, but from 19 the sum 19 + 30 reaches
    // 49 and the cursor goes to the end.
    to_end(c, n);
  } else {
    c.index += n;
  }
}

}  // namespace

void PickCursor::reset(std::int32_t count) {
  last = count - 1;
  page_size = std::min(kPageRows, std::max(count, 0));
  index = row = 0;
}

void MOVECURSOR(NavKey key, PickCursor& c) {
  // A page size of 0 must not get past here, since the moves divide by it.
  if (c.empty() || c.page_size <= 0) return;
  const std::int32_t n = c.page_size;
  switch (key) {
    case NavKey::home: c.index = c.row = 0; break;
    case NavKey::end: to_end(c, n); break;
    case NavKey::up: move_up(c, n); break;
    case NavKey::down: move_down(c, n); break;
    case NavKey::page_up: page_up(c, n); break;
    case NavKey::page_down: page_down(c, n); break;
  }
  c.row = std::max(c.row, 0);
  c.index = std::max(c.index, 0);
  // Keeps the top entry, index - row, from falling below 0.
  c.row = std::min(c.row, c.index);
}

void SETCURSORROW(std::int32_t k, PickCursor& c) {
  if (c.empty()) return;
  // Index and row shift by the same amount, so the page stays put; k has to be a row that holds an
  // entry.
  c.index += k - c.row;
  c.row = k;
}

std::string SCROLLMARK(std::int32_t row, std::int32_t index, const PickCursor& c) {
  char mark = kShade;
  if (row == 0 && index > 0) {
    mark = kUpTriangle;
  } else if (row == c.page_size - 1 && index < c.last - 1) {
    mark = kDownTriangle;
  }
  return std::string("  ") + mark;
}

void LETTERJUMP(char c, PickCursor& cursor, const std::function<char(std::int32_t)>& first) {
  if (cursor.empty()) return;
  const auto code = [](char ch) { return static_cast<unsigned char>(ch); };
  const char up = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  // Stepping first lets a repeated letter walk through its entries. With A, B, B, C, pressing B on
  // the second B lands on C, goes home and stops at the first B. The entries must be in ascending
  // order of first letter.
  MOVECURSOR(NavKey::down, cursor);
  if (code(up) < code(first(cursor.index))) MOVECURSOR(NavKey::home, cursor);
  while (code(first(cursor.index)) < code(up) && cursor.index < cursor.last) MOVECURSOR(NavKey::down, cursor);
}

}  // namespace manager
