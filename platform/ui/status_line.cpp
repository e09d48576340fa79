/*
 * Shows items in a row and replaces a click or key that hits one with the item's command, in the
 * same event object. draw and item_at both advance by the shown length plus two blanks and skip
 * items without text, so the two walks must be changed together.
 */
#include "platform/ui/status_line.h"

#include "platform/ui/hot_key.h"

namespace platform::ui {
namespace {

enum Entry { kNormal = 1, kDisabled, kShortcut };

}  // namespace

StatusLine::StatusLine(Rect bounds, std::vector<StatusItem> items) : View(bounds), items_(std::move(items)) {}

const Palette& StatusLine::palette() const { return menu_palette(); }

void StatusLine::draw(Surface& s) const {
  s.fill(extent(), ' ', colour(kNormal));
  int x = 0;
  for (const StatusItem& item : items_) {
    if (item.text.empty()) continue;
    const int len = shown_length(item.text);
    // An item whose text would pass the right edge is left out whole, and so are those after it,
    // since x still moves on.
    if (x + len < bounds().width()) {
      const bool enabled = command_enabled(item.command);
      const std::uint8_t attr = colour(enabled ? kNormal : kDisabled);
      s.put(x, 0, {' ', attr});
      s.hot_text(x + 1, 0, item.text, attr, enabled ? colour(kShortcut) : attr);
      s.put(x + len + 1, 0, {' ', attr});
    }
    x += len + 2;
  }
}

int StatusLine::item_at(int column) const {
  int x = 0;
  for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
    const StatusItem& item = items_[static_cast<std::size_t>(i)];
    if (item.text.empty()) continue;
    const int len = shown_length(item.text) + 2;
    if (column >= x && column < x + len) return i;
    x += len;
  }
  return -1;
}

void StatusLine::handle_event(Event& e) {
  const StatusItem* hit = nullptr;
  if (e.what == What::mouse) {
    const int i = item_at(to_local(e.where).x);
    if (i >= 0) hit = &items_[static_cast<std::size_t>(i)];
    // A click that hits no item ends here.
    if (!hit) e.clear();
  } else if (e.what == What::key) {
    for (const StatusItem& item : items_) {
      // An item without a key must not match an event whose key is empty. The first item with the
      // key wins.
      if (!item.key.empty() && item.key == e.key) hit = &item;
      if (hit) break;
    }
  }
  if (!hit) return;
  if (command_enabled(hit->command)) {
    e = Event::of_command(hit->command);
  } else {
    // The key or click of a disabled item is swallowed, so no other view acts on it.
    e.clear();
  }
}

}  // namespace platform::ui
