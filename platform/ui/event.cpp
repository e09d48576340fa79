/*
 * Turns back-end input into view events: both mouse buttons become one kind with a flag, and other
 * kinds become What::nothing.
 */
#include "platform/ui/event.h"

namespace platform::ui {

Event Event::from(const term::Event& e) {
  switch (e.kind) {
    case term::EventKind::key:
      return of_key({e.key, e.ch});
    case term::EventKind::mouse_left:
    case term::EventKind::mouse_right:
      return of_click({e.column, e.row}, e.kind == term::EventKind::mouse_right);
    default:
      return {};
  }
}

}  // namespace platform::ui
