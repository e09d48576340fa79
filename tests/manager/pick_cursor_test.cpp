/*
 * Checks the cursor arithmetic behind the pick lists: how a key, a typed letter or a screen row
 * moves an index and its row over a page of up to 19 rows, and how a list closes up when a file is
 * dropped. The cursor tests place a PickCursor by hand, apply a move and compare the numbers, with
 * no screen involved. The FilePicks test drops the highlighted entry of a list that carries the
 * same kind of cursor. Index and row move together: index minus row is the entry on the top row.
 */
#include "manager/pick_cursor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace manager {
namespace {

// The cursor is sized for the count first, and index and row are set over that. The pair has to
// fit: at(30, 25, 14) means a page whose top entry is 25 - 14 = 11.
PickCursor at(std::int32_t count, std::int32_t index, std::int32_t row) {
  PickCursor c;
  c.reset(count);
  c.index = index;
  c.row = row;
  return c;
}

TEST(PickCursor, MoveCursorRules) {
  struct Case {
    const char* name;
    std::int32_t count, index, row;
    NavKey key;
    std::int32_t want_index, want_row;
  };
  // With 30 entries the final page starts at 30 - 19 = 11, so Down from 18 lands on 19 in row 19 -
  // 11 = 8, not on a fresh page. With 60 the page 19 to 37 fits whole, and the same key gives row
  // 0. PgDn from 30 in row 2 would need the page 47 to 65, past the last entry 59, and so acts as
  // End.
  const std::vector<Case> cases = {
      {"one entry: Up wraps onto itself", 1, 0, 0, NavKey::up, 0, 0},
      {"one entry: Down wraps onto itself", 1, 0, 0, NavKey::down, 0, 0},
      {"one entry: PgDn wraps (it is the last)", 1, 0, 0, NavKey::page_down, 0, 0},
      {"one entry: PgUp wraps onto itself", 1, 0, 0, NavKey::page_up, 0, 0},
      {"19 entries: PgDn does nothing", 19, 3, 3, NavKey::page_down, 3, 3},
      {"19 entries: PgDn on the last wraps", 19, 18, 18, NavKey::page_down, 0, 0},
      {"19 entries: Down on row 18 wraps", 19, 18, 18, NavKey::down, 0, 0},
      {"20 entries: PgDn does nothing", 20, 3, 3, NavKey::page_down, 3, 3},
      {"21 entries: PgDn pages to the end", 21, 3, 3, NavKey::page_down, 20, 18},
      {"30 entries: Down from the bottom row", 30, 18, 18, NavKey::down, 19, 8},
      {"30 entries: PgUp from 25 row 14", 30, 25, 14, NavKey::page_up, 6, 6},
      {"30 entries: PgUp near the top wraps to the end", 30, 5, 5, NavKey::page_up, 29, 18},
      {"30 entries: Up from the top of the final page", 30, 19, 8, NavKey::up, 18, 7},
      {"30 entries: Up from the top row of the final page, onto the first page", 30, 11, 0, NavKey::up, 10, 10},
      {"30 entries: Up from 0 wraps", 30, 0, 0, NavKey::up, 29, 18},
      {"60 entries: PgDn by a page", 60, 2, 2, NavKey::page_down, 21, 2},
      {"60 entries: PgDn near the end is End", 60, 30, 2, NavKey::page_down, 59, 18},
      {"60 entries: Down to the next page", 60, 18, 18, NavKey::down, 19, 0},
      {"60 entries: Up to the previous page", 60, 19, 0, NavKey::up, 18, 18},
      {"60 entries: PgUp from the third page", 60, 40, 2, NavKey::page_up, 21, 2},
      {"End", 60, 4, 4, NavKey::end, 59, 18},
      {"Home", 60, 40, 2, NavKey::home, 0, 0},
      {"End with a short list: row clamped to the index", 5, 0, 0, NavKey::end, 4, 4},
      {"an empty list stays as it is", 0, 0, 0, NavKey::down, 0, 0},
  };
  for (const Case& c : cases) {
    PickCursor cur = at(c.count, c.index, c.row);
    MOVECURSOR(c.key, cur);
    EXPECT_EQ(cur.index, c.want_index) << c.name;
    EXPECT_EQ(cur.row, c.want_row) << c.name;
  }
  PickCursor empty;
  empty.reset(0);
  // Down on an empty list is in the table; the other keys and a row set from outside must leave
  // index and page size at 0 too.
  for (NavKey k : {NavKey::home, NavKey::end, NavKey::up, NavKey::page_up, NavKey::page_down}) MOVECURSOR(k, empty);
  SETCURSORROW(3, empty);
  EXPECT_EQ(empty.index, 0);
  EXPECT_EQ(empty.page_size, 0);
}

TEST(PickCursor, ScrollMarkAndSetRow) {
  PickCursor c = at(30, 5, 5);
  EXPECT_EQ(SCROLLMARK(0, 0, c), "  \xB0");
  EXPECT_EQ(SCROLLMARK(18, 18, c), "  \x1F");
  PickCursor end = at(30, 29, 18);
  EXPECT_EQ(SCROLLMARK(0, 11, end), "  \x1E");
  EXPECT_EQ(SCROLLMARK(18, 29, end), "  \xB0");
  // Exactly one entry below the bottom row: the shade, not the triangle.
  PickCursor twenty = at(20, 0, 0);
  EXPECT_EQ(SCROLLMARK(18, 18, twenty), "  \xB0");
  EXPECT_EQ(SCROLLMARK(18, 18, at(21, 0, 0)), "  \x1F");
  EXPECT_EQ(SCROLLMARK(5, 5, c), "  \xB0");

  // The top entry is 5 - 5 = 0, so row 2 is entry 2.
  SETCURSORROW(2, c);
  EXPECT_EQ(c.index, 2);
  EXPECT_EQ(c.row, 2);
}

TEST(PickCursor, LetterJump) {
  const std::string names = "ABBCE";
  const auto first = [&](std::int32_t i) { return names[static_cast<std::size_t>(i)]; };
  struct Case {
    std::int32_t from;
    char typed;
    std::int32_t want;
  };
  // Case does not matter. A letter goes to the next entry that has it, and after the last such
  // entry back to the first; a letter without an entry goes to the first one above it, so '!',
  // which sorts below A, gives entry 0.
  for (const Case& c : std::vector<Case>{{2, 'b', 1},   // on the second B: back to the first
                                         {0, 'b', 1},   // to the first B
                                         {1, 'B', 2},   // and on to the second
                                         {0, 'd', 4},   // no D: the next above it
                                         {0, 'z', 4},   // beyond every entry: the last
                                         {4, 'a', 0},
                                         {3, '!', 0}}) {
    PickCursor cur = at(5, c.from, c.from);
    LETTERJUMP(c.typed, cur, first);
    EXPECT_EQ(cur.index, c.want) << c.from << " " << c.typed;
  }
}

}  // namespace
}  // namespace manager

#include "manager/file_picks.h"

namespace manager {
namespace {

TEST(FilePicks, DropEntryTakesTheHighlightedFileOut) {
  struct Case {
    const char* name;
    std::int32_t count, index, row;
    bool tagged;
    std::int32_t want_index, want_row, want_page, want_first_record;
  };
  const std::vector<Case> cases = {
      {"a middle entry: the next moves up", 5, 2, 2, false, 2, 2, 4, 4},
      {"the last entry: back to the top", 5, 4, 4, true, 0, 0, 4, 1},
      {"from 20 entries the page stays 19", 20, 3, 3, false, 3, 3, 19, 5},
      {"the only entry: an empty list", 1, 0, 0, true, 0, 0, 1, 0},
  };
  for (const Case& c : cases) {
    FilePicks list;
    std::vector<bbslists::UploadEntry> entries;
    // Entry i holds record i + 1, so the case that drops index 2 expects record 4 in its place.
    for (std::int32_t i = 0; i < c.count; ++i) entries.push_back({i + 1, ' ', 'A'});
    list.assign(entries);
    list.cursor.index = c.index;
    list.cursor.row = c.row;
    if (c.tagged) list.toggle_tag();
    CurrentFile current;
    current.path = "A:\\X.ZIP";
    DROPENTRY(list, current);
    EXPECT_EQ(list.cursor.last, c.count - 2) << c.name;
    EXPECT_EQ(list.cursor.index, c.want_index) << c.name;
    EXPECT_EQ(list.cursor.row, c.want_row) << c.name;
    // An emptied list keeps a page size of 1 here, while reset(0) gives 0.
    EXPECT_EQ(list.cursor.page_size, c.want_page) << c.name;
    EXPECT_EQ(list.tagged, 0) << c.name;
    EXPECT_EQ(current.path, "") << c.name;
    // An emptied list has no highlighted entry, so its expected record of 0 is not compared.
    if (!list.cursor.empty()) {
      EXPECT_EQ(list.highlighted().record, c.want_first_record) << c.name;
    }
  }
}

}  // namespace
}  // namespace manager
