/*
 * Turns key and mouse events into moves of a PickCursor. Each function returns true only when it
 * recognised the input, so a caller can try them in turn and pass on what none took. The cursor is
 * changed only through MOVECURSOR, LETTERJUMP and SETCURSORROW.
 */
#include "manager/list_input.h"

namespace manager {

namespace ui = platform::ui;

bool navigation_key(const ui::Event& e, PickCursor& c) {
  if (e.what != ui::What::key) return false;
  NavKey k;
  switch (e.key.key) {
    case ui::Key::home: k = NavKey::home; break;
    case ui::Key::end: k = NavKey::end; break;
    case ui::Key::up: k = NavKey::up; break;
    case ui::Key::down: k = NavKey::down; break;
    case ui::Key::page_up: k = NavKey::page_up; break;
    case ui::Key::page_down: k = NavKey::page_down; break;
    default: return false;
  }
  MOVECURSOR(k, c);
  return true;
}

bool letter_key(const ui::Event& e, PickCursor& c, const std::function<char(std::int32_t)>& first) {
  if (e.what != ui::What::key || e.key.key != ui::Key::character || e.key.ch < '!' || e.key.ch > '~') return false;
  LETTERJUMP(e.key.ch, c, first);
  return true;
}

bool list_click(ui::Point p, PickCursor& c, const ListPlace& place) {
  const int row = p.y - place.first_row;
  if (row < 0 || row >= kPageRows || c.empty()) return false;
  // The page_size test keeps blank rows below a short list from being selected: with page_size 5,
  // row 4 selects, while row 5 falls through to the marker test.
  if (p.x >= place.from_column && p.x <= place.to_column && row < c.page_size) {
    SETCURSORROW(row, c);
    return true;
  }
  if (p.x == place.marker_column && (row == 0 || row == kPageRows - 1)) {
    MOVECURSOR(row == 0 ? NavKey::page_up : NavKey::page_down, c);
    return true;
  }
  return false;
}

}  // namespace manager
