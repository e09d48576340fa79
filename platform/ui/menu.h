#pragma once
// The menu bar on the top row and its pull-down menus. Alt with a title's
// hot key (or a click on the title) opens its menu; in an open menu the
// arrows move, Enter or an entry's hot letter chooses, Esc closes. An
// entry's accelerator key issues its command while no menu is open. A
// disabled command's entry is greyed and cannot be chosen, and its key does
// nothing.

#include <string>
#include <vector>

#include "platform/ui/view.h"

namespace platform::ui {

struct MenuItem {
  MenuItem() = default;
  MenuItem(std::string text_, Command command_, KeyStroke key_ = {}, std::string shortcut_ = {})
      : text(std::move(text_)), command(command_), key(key_), shortcut(std::move(shortcut_)) {}

  std::string text;             // "~M~ove F5"
  Command command = commands::kNone;  // kNone: a separator row
  KeyStroke key;                // the accelerator, if any
  std::string shortcut;         // shown in the right column ("Alt-X")

  static MenuItem separator() { return {}; }
  bool is_separator() const { return command == commands::kNone; }
};

struct Menu {
  std::string title;  // "~E~xit"
  std::vector<MenuItem> items;
};

class MenuBox;

class MenuBar : public View {
 public:
  MenuBar(Rect bounds, std::vector<Menu> menus);

  const std::vector<Menu>& menus() const { return menus_; }
  // The column of the blank before title i.
  int title_column(int i) const;
  // The menu that is open while execute() runs; -1 otherwise.
  int open_menu() const { return open_; }

  // Runs the pull-down menus from menu `index` on; the chosen command, or
  // kNone when the operator closed them.
  Command execute(int index);

  void draw(Surface& s) const override;
  void handle_event(Event& e) override;
  const Palette& palette() const override;

 private:
  int title_at(int column) const;
  int title_for(const Event& e) const;
  Rect box_bounds(int index) const;
  int first_item(int index) const;
  int step_item(int index, int item, int direction) const;
  // One event while a menu is open: true when the menus are done.
  bool menu_event(Event& e, MenuBox& box, int& item, Command& chosen);
  bool click_in_menus(const Event& e, MenuBox& box, int& item, Command& chosen);

  std::vector<Menu> menus_;
  int open_ = -1;
};

// The box of an open menu, drawn below its title.
class MenuBox : public View {
 public:
  MenuBox(Rect bounds, const Menu& menu, int current);
  const Menu* menu;
  int current;

  // The entry on row y of the box, or -1.
  int item_at_row(int y) const;
  void draw(Surface& s) const override;
  const Palette& palette() const override;
};

// The width of the box for a menu.
int menu_box_width(const Menu& m);

}  // namespace platform::ui
