#pragma once
// A framed window: a double-line frame while it is the active window, a
// single line otherwise, the title centred on the top edge, a close icon
// "[■]" at its left while active, the window's number at its right.
// A window of rows (a list, a pane) draws them in draw_background after the
// frame, from what it shows, each time it is drawn.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ui/group.h"

namespace platform::ui {

struct WindowFlags {
  bool close = true;  // close icon, and the close command closes it
  bool move = true;   // move_to() may place it elsewhere
};

class Window : public Group {
 public:
  Window(Rect bounds, std::string title, int number = 0, WindowColour colour = WindowColour::blue);

  std::string title;
  int number = 0;  // 1..9 are shown; 0 is none
  WindowFlags flags;
  bool modal = false;  // set while Application::exec_view runs it

  const Palette& palette() const override { return palette_; }
  void set_palette(Palette p) { palette_ = std::move(p); }

  // False when the window may not move.
  bool move_to(Point owner_position);
  // Takes the window off the desktop (or ends its modal run as cancelled).
  virtual void close();

  void handle_event(Event& e) override;

 protected:
  void draw_background(Surface& s) const override;

 private:
  void draw_frame(Surface& s) const;
  bool on_close_icon(Point local) const;
  Palette palette_;
};

// A row of a list or a pane: `width` blanks in `attr` at (x, y) with `text`
// at their start, cut at `width`.
void text_row(Surface& s, std::string_view text, int x, int y, int width, std::uint8_t attr);

}  // namespace platform::ui
