/*
 * Draws the menu bar and runs an opened menu in an event loop of its own. execute() puts a MenuBox
 * into the application, feeds events to menu_event() until that reports the end, removes the box
 * and returns the chosen command, which handle_event() posts. open_ is the menu shown and a local
 * in execute() is the highlighted item; the box receives both again before each event.
 */
#include "platform/ui/menu.h"

#include "platform/ui/application.h"
#include "platform/ui/hot_key.h"

namespace platform::ui {
namespace {

enum Entry { kNormal = 1, kDisabled, kShortcut, kSelected, kSelectedDisabled, kSelectedShortcut };

struct BoxChars {
  std::uint8_t left, line, right;
};
constexpr BoxChars kTop{0xDA, 0xC4, 0xBF}, kBottom{0xC0, 0xC4, 0xD9}, kDivider{0xC3, 0xC4, 0xB4};
constexpr std::uint8_t kSide = 0xB3;

}  // namespace

int menu_box_width(const Menu& m) {
  int w = 10;
  for (const MenuItem& item : m.items) {
    if (item.is_separator()) continue;
    // The 6 are a margin, a side and a blank at each end. Six shown characters with a
    // five-character shortcut need 6 + 6 + 5 + 2 = 19 columns, two of them the gap between the
    // texts.
    int l = shown_length(item.text) + 6;
    if (!item.shortcut.empty()) l += shown_length(item.shortcut) + 2;
    w = std::max(w, l);
  }
  return w;
}

MenuBar::MenuBar(Rect bounds, std::vector<Menu> menus) : View(bounds), menus_(std::move(menus)) {
  // Menu keys are tried before the focused view sees them.
  options.pre_process = true;
}

const Palette& MenuBar::palette() const { return menu_palette(); }

int MenuBar::title_column(int i) const {
  int x = 1;
  // Each title has a blank on both sides, so titles of 4 and 4 characters start at columns 1 and
  // 7.
  for (int k = 0; k < i; ++k) x += shown_length(menus_[static_cast<std::size_t>(k)].title) + 2;
  return x;
}

int MenuBar::title_at(int column) const {
  for (int i = 0; i < static_cast<int>(menus_.size()); ++i) {
    const int x = title_column(i);
    if (column >= x && column < x + shown_length(menus_[static_cast<std::size_t>(i)].title) + 2) return i;
  }
  return -1;
}

int MenuBar::title_for(const Event& e) const {
  if (e.what != What::key || e.key.key != Key::alt) return -1;
  for (int i = 0; i < static_cast<int>(menus_.size()); ++i) {
    if (matches_hot_key(e, hot_key(menus_[static_cast<std::size_t>(i)].title), false)) return i;
  }
  return -1;
}

void MenuBar::draw(Surface& s) const {
  s.fill(extent(), ' ', colour(kNormal));
  for (int i = 0; i < static_cast<int>(menus_.size()); ++i) {
    const bool open = i == open_;
    const std::uint8_t attr = colour(open ? kSelected : kNormal);
    const int x = title_column(i);
    const std::string& title = menus_[static_cast<std::size_t>(i)].title;
    s.put(x, 0, {' ', attr});
    const int len = s.hot_text(x + 1, 0, title, attr, colour(open ? kSelectedShortcut : kShortcut));
    s.put(x + 1 + len, 0, {' ', attr});
  }
}

void MenuBar::handle_event(Event& e) {
  if (e.what == What::mouse) {
    const int i = title_at(to_local(e.where).x);
    // A click on the bar is used up even when it hits no title.
    e.clear();
    if (i >= 0) {
      const Command c = execute(i);
      if (c != commands::kNone) put_event(Event::of_command(c));
    }
    return;
  }
  if (e.what != What::key) return;
  if (const int i = title_for(e); i >= 0) {
    e.clear();
    const Command c = execute(i);
    // Posted only after the menu has closed, so the command takes the normal route through the
    // views.
    if (c != commands::kNone) put_event(Event::of_command(c));
    return;
  }
  for (const Menu& m : menus_) {
    for (const MenuItem& item : m.items) {
      // The key of a disabled item is not consumed here; the search goes on and other views may
      // still get it.
      if (!item.key.empty() && item.key == e.key && command_enabled(item.command)) {
        e.clear();
        put_event(Event::of_command(item.command));
        return;
      }
    }
  }
}

Rect MenuBar::box_bounds(int index) const {
  const Menu& m = menus_[static_cast<std::size_t>(index)];
  const int w = menu_box_width(m), h = static_cast<int>(m.items.size()) + 2;
  const Point o = screen_origin();
  int x = o.x + title_column(index);
  // Shifts a box near the right edge left until it fits. The bounds are screen cells, and
  // click_in_menus() compares them with the click directly.
  x = std::min(x, term::kColumns - w);
  return {x, o.y + 1, x + w, o.y + 1 + h};
}

// Starting from -1, one step forward lands on item 0.
int MenuBar::first_item(int index) const { return step_item(index, -1, 1); }

int MenuBar::step_item(int index, int item, int direction) const {
  const auto& items = menus_[static_cast<std::size_t>(index)].items;
  const int n = static_cast<int>(items.size());
  for (int k = 1; k <= n; ++k) {
    // Wraps both ways: from item 0 upwards with n = 4, -1 becomes 3. A menu with nothing but
    // separators, or no items, gives -1.
    const int i = ((item + direction * k) % n + n) % n;
    if (!items[static_cast<std::size_t>(i)].is_separator()) return i;
  }
  return -1;
}

Command MenuBar::execute(int index) {
  Application* app = application();
  if (!app || index < 0 || index >= static_cast<int>(menus_.size())) return commands::kNone;
  open_ = index;
  int item = first_item(open_);
  Command chosen = commands::kNone;
  // Inserted last, so the box is drawn over the other views.
  MenuBox* box = app->insert(std::make_unique<MenuBox>(box_bounds(open_), menus_[static_cast<std::size_t>(open_)], item));
  for (bool done = false; !done;) {
    // The previous event may have switched the menu or the item, so the box is brought up to date
    // before the next wait.
    box->menu = &menus_[static_cast<std::size_t>(open_)];
    box->current = item;
    box->set_bounds(box_bounds(open_));
    Event e;
    // The end of input closes the menu with nothing chosen.
    done = !app->get_event(e) || menu_event(e, *box, item, chosen);
  }
  // The returned owner is dropped at once, which destroys the box; it must not be used after this.
  app->remove(*box);
  open_ = -1;
  return chosen;
}

bool MenuBar::menu_event(Event& e, MenuBox& box, int& item, Command& chosen) {
  const int n = static_cast<int>(menus_.size());
  // Bound to the menu open on entry. The branches that change open_ return without touching it
  // again.
  const auto& items = menus_[static_cast<std::size_t>(open_)].items;
  const auto choose = [&](int i) {
    // A disabled item, or -1 for no item, leaves the menu open.
    if (i < 0 || !command_enabled(items[static_cast<std::size_t>(i)].command)) return false;
    chosen = items[static_cast<std::size_t>(i)].command;
    return true;
  };
  switch (e.what) {
    case What::mouse:
      return click_in_menus(e, box, item, chosen);
    case What::command:
      // Queued again for the normal routing, while chosen stays kNone so that the command is not
      // issued twice.
      put_event(e);  // a status-line key while the menu was open
      return true;
    case What::key:
      break;
    default:
      return false;
  }
  switch (e.key.key) {
    case Key::esc: return true;
    case Key::enter: return choose(item);
    case Key::up: item = step_item(open_, item, -1); return false;
    case Key::down: item = step_item(open_, item, 1); return false;
    case Key::left:
    case Key::right:
      // Adding n - 1 steps left without going negative: with three menus, 0 becomes 2.
      open_ = (open_ + (e.key.key == Key::left ? n - 1 : 1)) % n;
      item = first_item(open_);
      return false;
    case Key::alt:
      if (const int i = title_for(e); i >= 0) {
        open_ = i;
        item = first_item(open_);
        return false;
      }
      // Alt with a letter that names no title closes the menu.
      return true;
    case Key::character:
      for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        if (!items[static_cast<std::size_t>(i)].is_separator() &&
            matches_hot_key(e, hot_key(items[static_cast<std::size_t>(i)].text), true)) {
          // The highlight moves to the first match even if it is disabled and the menu stays open.
          item = i;
          return choose(i);
        }
      }
      return false;
    default:
      return false;
  }
}

bool MenuBar::click_in_menus(const Event& e, MenuBox& box, int& item, Command& chosen) {
  // The bar's bounds are in its owner's coordinates, so the click is converted before the test.
  if (bounds().contains(owner() ? owner()->to_local(e.where) : e.where)) {
    const int i = title_at(to_local(e.where).x);
    // A click on the open title or beside the titles closes the menu.
    if (i < 0 || i == open_) return true;
    open_ = i;
    item = first_item(open_);
    return false;
  }
  // A click elsewhere closes the menu and is used up by that.
  if (!box.bounds().contains(e.where)) return true;
  const int i = box.item_at_row(e.where.y - box.bounds().a.y);
  // The frame and separators keep the menu open.
  if (i < 0) return false;
  item = i;
  if (!command_enabled(menus_[static_cast<std::size_t>(open_)].items[static_cast<std::size_t>(i)].command)) {
    return false;
  }
  chosen = menus_[static_cast<std::size_t>(open_)].items[static_cast<std::size_t>(i)].command;
  return true;
}

// The box only points at the menu, which has to outlive it.
MenuBox::MenuBox(Rect bounds, const Menu& m, int item) : View(bounds), menu(&m), current(item) {
  options.shadow = true;
}

const Palette& MenuBox::palette() const { return menu_palette(); }

int MenuBox::item_at_row(int y) const {
  // Row 0 is the top frame, so row 1 is item 0.
  const int i = y - 1;
  if (i < 0 || i >= static_cast<int>(menu->items.size())) return -1;
  return menu->items[static_cast<std::size_t>(i)].is_separator() ? -1 : i;
}

void MenuBox::draw(Surface& s) const {
  const int w = bounds().width(), h = bounds().height();
  const std::uint8_t normal = colour(kNormal);
  // Leaves a blank column at each end: for w = 10 the corners stand at columns 1 and 8 with the
  // line from 2 to 7.
  const auto rule = [&](int y, const BoxChars& c) {
    s.fill(0, y, w, ' ', normal);
    s.put(1, y, {c.left, normal});
    s.fill(2, y, w - 4, c.line, normal);
    s.put(w - 2, y, {c.right, normal});
  };
  rule(0, kTop);
  rule(h - 1, kBottom);
  for (int i = 0; i < static_cast<int>(menu->items.size()); ++i) {
    const MenuItem& item = menu->items[static_cast<std::size_t>(i)];
    const int y = i + 1;
    if (item.is_separator()) {
      rule(y, kDivider);
      continue;
    }
    const bool enabled = command_enabled(item.command), on = i == current;
    const std::uint8_t attr = colour(on ? (enabled ? kSelected : kSelectedDisabled) : (enabled ? kNormal : kDisabled));
    // A disabled item shows its hot letter in the same colour as the rest of its text.
    const std::uint8_t hot = enabled ? colour(on ? kSelectedShortcut : kShortcut) : attr;
    s.fill(0, y, w, ' ', normal);
    s.put(1, y, {kSide, normal});
    s.put(w - 2, y, {kSide, normal});
    // Only the inside takes the highlight; the sides keep the normal colour.
    s.fill(2, y, w - 4, ' ', attr);
    s.hot_text(3, y, item.text, attr, hot);
    if (!item.shortcut.empty()) s.hot_text(w - 3 - shown_length(item.shortcut), y, item.shortcut, attr, hot);
  }
}

}  // namespace platform::ui
