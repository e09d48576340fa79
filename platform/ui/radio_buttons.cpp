/*
 * Draws choices in columns filled from top to bottom and turns clicks and keys into a new value.
 * item_position and item_at are inverse mappings built on the same column width, so a click lands
 * on the item drawn there. Event handling changes the value through choose, which ignores an index
 * out of range.
 */
#include "platform/ui/radio_buttons.h"

#include "platform/ui/group.h"
#include "platform/ui/hot_key.h"

namespace platform::ui {
namespace {

enum Entry { kNormal = 1, kSelected, kShortcut, kDisabled };
constexpr std::uint8_t kOnMark = 0x07;

}  // namespace

RadioButtons::RadioButtons(Rect bounds, std::vector<std::string> choices) : View(bounds), items(std::move(choices)) {
  options.selectable = true;
  // Both extra phases are needed for an item's hot key to arrive while another view has the focus.
  options.pre_process = true;
  options.post_process = true;
}

const Palette& RadioButtons::palette() const {
  static const Palette p = {0, 16, 17, 18, 31};
  return p;
}

int RadioButtons::column_width() const {
  int widest = 0;
  for (const std::string& item : items) widest = std::max(widest, shown_length(item));
  // Five cells for the " ( ) " mark and one blank after the text: a widest item of 3 gives columns
  // of 9.
  return widest + 6;
}

Point RadioButtons::item_position(int i) const {
  // At least 1, because the height is a divisor below. With height 3, item 4 stands in the second
  // column, on row 1.
  const int h = std::max(bounds().height(), 1);
  return {(i / h) * column_width(), i % h};
}

int RadioButtons::item_at(Point local) const {
  const int h = bounds().height();
  // A row outside the view must be refused here, or the sum below would name an item of another
  // column. This also keeps out a height of 0.
  if (local.y < 0 || local.y >= h || local.x < 0) return -1;
  const int i = (local.x / column_width()) * h + local.y;
  // The last column may be partly filled: with 4 items and height 3, its rows 1 and 2 give -1.
  return i < static_cast<int>(items.size()) ? i : -1;
}

void RadioButtons::draw(Surface& s) const {
  s.fill(extent(), ' ', colour(kNormal));
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    const Point p = item_position(i);
    // The highlight needs the focus, while the mark shows the choice at all times.
    const std::uint8_t attr = colour(i == value && focused() ? kSelected : kNormal);
    s.fill(p.x, p.y, column_width(), ' ', attr);
    s.text(p.x, p.y, " ( ) ", attr);
    if (i == value) s.put(p.x + 2, p.y, {kOnMark, attr});
    s.hot_text(p.x + 5, p.y, items[static_cast<std::size_t>(i)], attr, colour(kShortcut));
  }
}

std::optional<Point> RadioButtons::caret() const {
  const Point p = item_position(value);
  return Point{p.x + 2, p.y};
}

void RadioButtons::choose(int i) {
  if (i < 0 || i >= static_cast<int>(items.size())) return;
  value = i;
}

void RadioButtons::handle_event(Event& e) {
  const int n = static_cast<int>(items.size());
  if (n == 0) return;
  if (e.what == What::mouse) {
    choose(item_at(to_local(e.where)));
    // A click beside the items is used up too, though it changes nothing.
    e.clear();
    return;
  }
  if (e.what != What::key) return;
  const Phase phase = owner() ? owner()->phase() : Phase::focused;
  if (phase == Phase::focused && selected()) {
    if (e.key.key == Key::up || e.key.key == Key::left) {
      // Adding n keeps the remainder from going negative: with 3 items, going up from 0 gives 2.
      choose((value + n - 1) % n);
      e.clear();
      return;
    }
    if (e.key.key == Key::down || e.key.key == Key::right) {
      choose((value + 1) % n);
      e.clear();
      return;
    }
    if (e.key == KeyStroke::character(' ')) {
      choose(value);
      e.clear();
      return;
    }
  }
  for (int i = 0; i < n; ++i) {
    // Tried in each phase. When two items share a hot key, the first one wins.
    if (matches_hot_key(e, hot_key(items[static_cast<std::size_t>(i)]), phase == Phase::post_process)) {
      focus();
      choose(i);
      e.clear();
      return;
    }
  }
}

}  // namespace platform::ui
