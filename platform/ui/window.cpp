/*
 * Draws a framed window on top of Group and turns clicks, commands and tab keys into closing or a
 * change of selection. A click on the close icon posts a kClose command naming this window; when
 * that command comes back through handle_event, it leads to close(). Drawing and hit test both go
 * by selected() and flags.close, so the icon answers only while it is shown.
 */
#include "platform/ui/window.h"

#include "platform/ui/application.h"

namespace platform::ui {
namespace {

// Frame characters of code page 437: corners, edges, for the single (passive)
// and the double (active) line.
struct FrameChars {
  std::uint8_t top_left, top_right, bottom_left, bottom_right, horizontal, vertical;
};
constexpr FrameChars kSingle{0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3};
constexpr FrameChars kDouble{0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA};
constexpr std::uint8_t kCloseMark = 0xFE;

enum Entry { kFramePassive = 1, kFrameActive = 2, kFrameIcon = 3 };

}  // namespace

Window::Window(Rect bounds, std::string title_text, int number_shown, WindowColour colour)
    : Group(bounds), title(std::move(title_text)), number(number_shown), palette_(window_palette(colour)) {
  options.selectable = true;
  options.shadow = true;
}

bool Window::move_to(Point p) {
  if (!flags.move) return false;
  const Rect r = bounds();
  // The shift p - r.a brings the top left corner to p: from (5,3) to (8,2) it is (3,-1).
  Group::set_bounds(r.moved(p.x - r.a.x, p.y - r.a.y));
  return true;
}

void Window::close() {
  if (modal) {
    end_modal(commands::kCancel);
    return;
  }
  Application* app = application();
  if (!owner()) return;
  std::unique_ptr<View> self = owner()->remove(*this);
  // handle_event may still be running on this object, so the application takes ownership and
  // disposes of it later.
  if (self && app) app->dispose_later(std::move(self));
}

void Window::draw_background(Surface& s) const { draw_frame(s); }

void Window::draw_frame(Surface& s) const {
  const bool active = selected();
  const FrameChars& f = active ? kDouble : kSingle;
  const std::uint8_t attr = colour(active ? kFrameActive : kFramePassive);
  const int w = bounds().width(), h = bounds().height();
  s.fill(extent(), ' ', attr);
  s.fill(1, 0, w - 2, f.horizontal, attr);
  s.fill(1, h - 1, w - 2, f.horizontal, attr);
  for (int y = 1; y < h - 1; ++y) {
    s.put(0, y, {f.vertical, attr});
    s.put(w - 1, y, {f.vertical, attr});
  }
  s.put(0, 0, {f.top_left, attr});
  s.put(w - 1, 0, {f.top_right, attr});
  s.put(0, h - 1, {f.bottom_left, attr});
  s.put(w - 1, h - 1, {f.bottom_right, attr});

  if (!title.empty()) {
    // Ten columns stay free for icon, number and corners; max keeps a narrow window from giving a
    // negative length. With w = 30, a title of 25 is cut to 20 and starts at column 5.
    const std::string shown = title.substr(0, static_cast<std::size_t>(std::max(w - 10, 0)));
    const int len = static_cast<int>(shown.size());
    const int at = (w - len) / 2;
    s.put(at - 1, 0, {' ', attr});
    s.text(at, 0, shown, attr);
    s.put(at + len, 0, {' ', attr});
  }
  if (number > 0 && number < 10) s.put(w - 3, 0, {static_cast<std::uint8_t>('0' + number), attr});
  if (active && flags.close) {
    s.put(2, 0, {'[', attr});
    s.put(3, 0, {kCloseMark, colour(kFrameIcon)});
    s.put(4, 0, {']', attr});
  }
}

bool Window::on_close_icon(Point local) const {
  return flags.close && selected() && local.y == 0 && local.x >= 2 && local.x <= 4;
}

void Window::handle_event(Event& e) {
  if (e.what == What::mouse && on_close_icon(to_local(e.where))) {
    put_event(Event::of_command(commands::kClose, this));
    e.clear();
    return;
  }
  Group::handle_event(e);
  if (e.what == What::command && e.command == commands::kClose) {
    // A kClose without info is meant for whichever window gets it; one that names another window
    // is left alone.
    if (flags.close && (e.info == nullptr || e.info == this)) {
      e.clear();
      close();
    }
  } else if (e.is_key(Key::tab) || e.is_key(Key::back_tab)) {
    select_next(e.key.key == Key::tab);
    e.clear();
  }
}

void text_row(Surface& s, std::string_view text, int x, int y, int width, std::uint8_t attr) {
  // A negative width would become a huge length in the cast below and leave the text uncut.
  if (width <= 0) return;
  s.fill(x, y, width, ' ', attr);
  s.text(x, y, text.substr(0, static_cast<std::size_t>(width)), attr);
}

}  // namespace platform::ui
