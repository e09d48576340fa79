#pragma once
// Where a view draws: the screen's cell buffer seen through the view's
// origin and clipped to what of the view is visible. Views draw only
// through a surface and never touch the terminal.

#include <cstdint>
#include <string_view>

#include "platform/term/cells.h"
#include "platform/ui/geometry.h"

namespace platform::ui {

using term::Cell;

class Surface {
 public:
  // `clip` is in screen cells; `origin` is where the view's (0,0) lies.
  Surface(term::CellBuffer& cells, Rect clip, Point origin) : cells_(cells), clip_(clip), origin_(origin) {}

  void put(int x, int y, Cell c);
  void text(int x, int y, std::string_view cp437, std::uint8_t attr);
  void fill(int x, int y, int width, std::uint8_t ch, std::uint8_t attr);
  void fill(const Rect& local, std::uint8_t ch, std::uint8_t attr);
  // A text with its ~hot~ letters in `hot`; returns the columns it took.
  int hot_text(int x, int y, std::string_view text, std::uint8_t normal, std::uint8_t hot);
  // Keeps the character and gives the cell another attribute (shadows).
  void recolour(int x, int y, std::uint8_t attr);

  // The surface of a part of this view, given in this view's coordinates.
  Surface part(const Rect& local) const;

 private:
  bool visible(int x, int y) const { return clip_.contains({origin_.x + x, origin_.y + y}); }
  term::CellBuffer& cells_;
  Rect clip_;
  Point origin_;
};

}  // namespace platform::ui
