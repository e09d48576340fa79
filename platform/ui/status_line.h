#pragma once
// The status line on the bottom row: items " ~F2~ Ups " side by side, each
// with the key that issues its command. An item without text only binds its
// key. Its keys work everywhere, modal dialogs included, because the
// application shows every key to the status line before anyone else.

#include <string>
#include <vector>

#include "platform/ui/view.h"

namespace platform::ui {

struct StatusItem {
  std::string text;  // "~F2~ Ups"; empty: not shown
  KeyStroke key;
  Command command;
};

class StatusLine : public View {
 public:
  StatusLine(Rect bounds, std::vector<StatusItem> items);

  const std::vector<StatusItem>& items() const { return items_; }

  void draw(Surface& s) const override;
  // Turns a key or a click of an enabled item into its command, in place.
  void handle_event(Event& e) override;
  const Palette& palette() const override;

 private:
  int item_at(int column) const;
  std::vector<StatusItem> items_;
};

}  // namespace platform::ui
