#pragma once
// The desktop between menu bar and status line: a shaded background under
// the windows. A click on a window behind brings it to the front.

#include "platform/ui/group.h"

namespace platform::ui {

class Desktop : public Group {
 public:
  explicit Desktop(Rect bounds);
  void handle_event(Event& e) override;

 protected:
  void draw_background(Surface& s) const override;
};

}  // namespace platform::ui
