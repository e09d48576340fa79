#pragma once
// A framed window: a double-line frame while it is the active window, a
// single line otherwise, the title centred on the top edge, a close icon
// "[■]" at its left while active, the window's number at its right.
// Windows keep the cells their owner writes with the line writer, so a
// window that draws its lists line by line keeps them between redraws.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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
  void set_bounds(const Rect& r) override;

  // The line writer: `cells` go to column x, row y of the window (frame
  // included) and stay until written over or cleared.
  void write_line(int x, int y, std::span<const Cell> cells);
  // Fills `width` cells with blanks in `attr`, puts `text` at their start
  // (cut at `width`) and writes them at (x, y).
  void write_text(std::string_view text, int x, int y, int width, std::uint8_t attr);
  void clear_written();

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
  std::vector<std::optional<Cell>> written_;
};

}  // namespace platform::ui
