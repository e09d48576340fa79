#pragma once
// A push button: a face with its centred title and a shadow one column to
// the right and one row below. It issues its command when clicked, when its
// hot key is pressed (Alt with the letter, or the letter alone when the
// focused view does not take it), with the space bar while focused, and on
// Enter while focused or while it is the default button.

#include <string>

#include "platform/ui/view.h"

namespace platform::ui {

class Button : public View {
 public:
  Button(Rect bounds, std::string title, Command command, bool is_default = false);

  std::string title;
  Command command;
  bool is_default;

  // Issues the command, unless it is disabled.
  void press();

  void draw(Surface& s) const override;
  void handle_event(Event& e) override;
  const Palette& palette() const override;
};

}  // namespace platform::ui
