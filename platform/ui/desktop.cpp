/*
 * Shades the area behind the windows and raises a clicked window. The click is not cleared here:
 * after the reordering it goes on to Group::handle_event, so the window that came forward also
 * receives it.
 */
#include "platform/ui/desktop.h"

#include "platform/ui/window.h"

namespace platform::ui {
namespace {

constexpr std::uint8_t kPattern = 0xB0;  // light shade

}  // namespace

Desktop::Desktop(Rect bounds) : Group(bounds) {
  options.selectable = true;
  focus_inserted = true;
}

void Desktop::draw_background(Surface& s) const { s.fill(extent(), kPattern, colour(1)); }

void Desktop::handle_event(Event& e) {
  if (e.what == What::mouse) {
    const Point p = to_local(e.where);
    // The last child is the topmost, so the search runs backwards and stops at the first hit.
    for (std::size_t i = child_count(); i-- > 0;) {
      View& v = child(i);
      if (!v.visible || !v.bounds().contains(p)) continue;
      auto* w = dynamic_cast<Window*>(&v);
      // A modal window keeps the focus; the others come forward when clicked.
      if (w && current() != w && !(current() && dynamic_cast<Window*>(current()) &&
                                   static_cast<Window*>(current())->modal)) {
        bring_to_front(*w);
        set_current(w);
      }
      break;
    }
  }
  Group::handle_event(e);
}

}  // namespace platform::ui
