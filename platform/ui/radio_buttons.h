#pragma once
// A column of choices " ( ) text" of which one is on, shown " (•) text".
// Up and Down move the focus and the choice with it; the space bar, a click
// or an item's hot key choose an item. Items beyond the view's height go on
// in a further column.

#include <string>
#include <vector>

#include "platform/ui/view.h"

namespace platform::ui {

class RadioButtons : public View {
 public:
  RadioButtons(Rect bounds, std::vector<std::string> items);

  std::vector<std::string> items;
  int value = 0;  // the item that is on; the caret stands on it

  void draw(Surface& s) const override;
  void handle_event(Event& e) override;
  std::optional<Point> caret() const override;
  const Palette& palette() const override;

 private:
  Point item_position(int i) const;
  int item_at(Point local) const;
  int column_width() const;
  void choose(int i);
};

}  // namespace platform::ui
