/*
 * Answers a view's questions about position, focus, colour and application by walking up the chain
 * of owners. Requests to the application do nothing when the topmost owner is not one.
 */
#include "platform/ui/view.h"

#include "platform/ui/application.h"
#include "platform/ui/group.h"

namespace platform::ui {

Point View::screen_origin() const {
  Point p = bounds_.a;
  for (const Group* g = owner_; g; g = g->owner()) {
    p.x += g->bounds().a.x;
    p.y += g->bounds().a.y;
  }
  return p;
}

Point View::to_local(Point screen) const {
  const Point o = screen_origin();
  return {screen.x - o.x, screen.y - o.y};
}

Application* View::application() const {
  const View* top = this;
  while (top->owner_) top = top->owner_;
  return dynamic_cast<Application*>(const_cast<View*>(top));
}

bool View::selected() const { return owner_ && owner_->current() == this; }

// A view without an owner counts as focused, because there is no level to test.
bool View::focused() const {
  for (const View* v = this; v->owner_; v = v->owner_) {
    if (!v->selected()) return false;
  }
  return true;
}

void View::focus() {
  for (View* v = this; v->owner_; v = v->owner_) {
    // An owner that is not selectable is passed over, but the walk goes on to the levels above it.
    if (v->options.selectable) v->owner_->set_current(v);
  }
}

const Palette& View::palette() const {
  static const Palette none;
  return none;
}

// Static text's entry 1 becomes 6 in its own palette, 37 in the dialog palette and 0x70 in the
// application's. Entry 0 or one past the end at any step gives the error colour.
std::uint8_t View::colour(int entry) const {
  int n = entry;
  for (const View* v = this; v; v = v->owner_) {
    const Palette& p = v->palette();
    if (p.empty()) continue;
    if (n <= 0 || n >= static_cast<int>(p.size())) return kPaletteError;
    n = p[static_cast<std::size_t>(n)];
  }
  return static_cast<std::uint8_t>(n);
}

void View::draw_view() const {
  if (Application* app = application()) app->show();
}

void View::end_modal(Command c) {
  if (Application* app = application()) app->end_modal(c);
}

bool View::command_enabled(Command c) const {
  const Application* app = application();
  // Without an application, commands count as enabled.
  return !app || app->command_enabled(c);
}

void View::put_event(const Event& e) const {
  if (Application* app = application()) app->put_event(e);
}

}  // namespace platform::ui
