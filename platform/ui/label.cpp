/*
 * Draws a caption and hands the focus to its linked view on a click or hot key. The link is a
 * plain pointer that the label does not own.
 */
#include "platform/ui/label.h"

#include "platform/ui/group.h"
#include "platform/ui/hot_key.h"

namespace platform::ui {
namespace {

enum Entry { kNormal = 1, kSelected, kShortcut };

}  // namespace

Label::Label(Rect bounds, std::string label_text, View* linked)
    : View(bounds), text(std::move(label_text)), link(linked) {
  options.pre_process = true;
  options.post_process = true;
}

const Palette& Label::palette() const {
  static const Palette p = {0, 7, 8, 9};
  return p;
}

void Label::draw(Surface& s) const {
  const std::uint8_t attr = colour(link && link->focused() ? kSelected : kNormal);
  s.fill(extent(), ' ', attr);
  s.hot_text(1, 0, text, attr, colour(kShortcut));
}

void Label::handle_event(Event& e) {
  if (!link) return;
  // The bare letter counts only after the focused view has passed on it, so typing into an input
  // line is not interrupted.
  const bool plain = owner() && owner()->phase() == Phase::post_process;
  if (e.what == What::mouse || matches_hot_key(e, hot_key(text), plain)) {
    link->focus();
    e.clear();
  }
}

}  // namespace platform::ui
