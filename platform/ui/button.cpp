/*
 * Paints a push button with its shadow and turns a click, its hot key or the space bar into a
 * command event. press() only posts that event, so whoever handles the command sees it through the
 * normal routing. The owner's phase decides which keys count at each call.
 */
#include "platform/ui/button.h"

#include "platform/ui/group.h"
#include "platform/ui/hot_key.h"

namespace platform::ui {
namespace {

enum Entry { kNormal = 1, kDefault, kSelected, kDisabled, kShortcut, kShadow };
constexpr std::uint8_t kShadowBelow = 0xDF, kShadowTop = 0xDC, kShadowSide = 0xDB;

}  // namespace

Button::Button(Rect bounds, std::string title_text, Command c, bool default_button)
    : View(bounds), title(std::move(title_text)), command(c), is_default(default_button) {
  options.selectable = true;
  // The first pass catches Alt with the letter ahead of the focused view; the last one catches the
  // bare letter if nobody took it.
  options.pre_process = true;
  options.post_process = true;
}

const Palette& Button::palette() const {
  static const Palette p = {0, 10, 11, 12, 13, 14, 15};
  return p;
}

void Button::press() {
  if (command_enabled(command)) put_event(Event::of_command(command, this));
}

void Button::draw(Surface& s) const {
  const int w = bounds().width(), h = bounds().height();
  const int face = w - 1;
  int entry = kNormal;
  if (!command_enabled(command)) {
    entry = kDisabled;
  } else if (selected()) {
    entry = kSelected;
  } else if (is_default && !(owner() && dynamic_cast<Button*>(owner()->current()))) {
    entry = kDefault;
  }
  const std::uint8_t attr = colour(entry), shadow = colour(kShadow);
  for (int y = 0; y < h - 1; ++y) {
    s.fill(0, y, face, ' ', attr);
    s.put(face, y, {y == 0 ? kShadowTop : kShadowSide, shadow});
  }
  s.put(0, h - 1, {' ', shadow});
  s.fill(1, h - 1, face, kShadowBelow, shadow);
  const int len = shown_length(title);
  // With a face of 9 and "~O~k" (2 shown), the title starts at (9 - 2 - 1) / 2 = 3; long titles
  // start at 1.
  const int at = std::max((face - len - 1) / 2, 1);
  s.hot_text(at, h / 2 - 1, title, attr, entry == kDisabled ? attr : colour(kShortcut));
}

void Button::handle_event(Event& e) {
  switch (e.what) {
    case What::mouse:
      press();
      e.clear();
      break;
    case What::key: {
      const bool plain = owner() && owner()->phase() == Phase::post_process;
      if (matches_hot_key(e, hot_key(title), plain) ||
          (selected() && owner()->phase() == Phase::focused && e.key == KeyStroke::character(' '))) {
        press();
        e.clear();
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace platform::ui
