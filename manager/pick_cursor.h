#pragma once
// The cursor every list of the manager is drawn and moved with, and the
// pieces the list windows share: the navigation keys, the scroll marker
// after each row, the type-ahead letter jump.
//
// A cursor shows the entries index - row to index - row + page size - 1.
// Pages are normally aligned on multiples of the page size; the final page
// ends on the last entry.

#include <cstdint>
#include <functional>
#include <string>

namespace manager {

inline constexpr std::int32_t kPageRows = 19;

struct PickCursor {
  std::int32_t last = -1;       // index of the last entry; -1: the list is empty
  std::int32_t page_size = 0;   // rows shown: the smaller of 19 and the entry count
  std::int32_t index = 0;       // the highlighted entry
  std::int32_t row = 0;         // its row on the page

  bool empty() const { return last < 0; }
  // A list of `count` entries loaded: page size set, highlight on the first.
  void reset(std::int32_t count);
  std::int32_t first_shown() const { return index - row; }
};

// The navigation keys by their keyboard scan codes.
enum class NavKey : int { home = 71, up = 72, page_up = 73, end = 79, down = 80, page_down = 81 };

// Each does nothing on an empty list (the rules divide by the page size).
void MOVECURSOR(NavKey key, PickCursor& c);
// REQUIRES: 0 <= k < page size.
void SETCURSORROW(std::int32_t k, PickCursor& c);
// Two blanks and the marker of the row that shows entry `index`: the up
// triangle on row 0 with entries above, the down triangle on the bottom row
// with two or more entries below, else the light shade.
std::string SCROLLMARK(std::int32_t row, std::int32_t index, const PickCursor& c);
// Moves to the next entry whose first character is `c` (upper-cased); see
// the routine for the order of its steps. `first(i)` is the first character
// of entry i.
void LETTERJUMP(char c, PickCursor& cursor, const std::function<char(std::int32_t)>& first);

}  // namespace manager
