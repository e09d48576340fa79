#pragma once
// The keys and clicks every list of the manager shares: the navigation
// keys, the letter jump, a click on a row or on the marker column.

#include <cstdint>
#include <functional>

#include "manager/pick_cursor.h"
#include "platform/ui/event.h"
#include "platform/ui/geometry.h"

namespace manager {

// Where a list stands in its window.
struct ListPlace {
  int first_row;   // the row of the page's first entry
  int from_column; // a click from here ...
  int to_column;   // ... to here (inclusive) selects the row
  int marker_column;  // on the first row position PgUp, on the nineteenth PgDn
};

// Home, End, Up, Down, PgUp, PgDn: MOVECURSOR. True when it was one.
bool navigation_key(const platform::ui::Event& e, PickCursor& c);
// "!" to "~": LETTERJUMP by `first`. True when it was one.
bool letter_key(const platform::ui::Event& e, PickCursor& c, const std::function<char(std::int32_t)>& first);
// A click (window coordinates) on a row that shows an entry, or on the
// marker column's first or nineteenth row. True when it moved the cursor.
bool list_click(platform::ui::Point local, PickCursor& c, const ListPlace& place);

}  // namespace manager
