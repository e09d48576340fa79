#pragma once
// A label names the view it belongs to (an input line): clicking it or
// pressing its hot key moves the focus there. It lights up while that view
// has the focus.

#include <string>

#include "platform/ui/view.h"

namespace platform::ui {

class Label : public View {
 public:
  Label(Rect bounds, std::string text, View* link);

  std::string text;
  View* link;

  void draw(Surface& s) const override;
  void handle_event(Event& e) override;
  const Palette& palette() const override;
};

}  // namespace platform::ui
