/*
 * Turns view coordinates into screen cells and drops whatever falls outside the clip. Text and
 * fills write through put, so callers may draw past a view's edges without checking.
 */
#include "platform/ui/surface.h"

namespace platform::ui {

void Surface::put(int x, int y, Cell c) {
  if (visible(x, y)) cells_.put_cell(origin_.y + y, origin_.x + x, c);
}

void Surface::text(int x, int y, std::string_view cp437, std::uint8_t attr) {
  for (std::size_t i = 0; i < cp437.size(); ++i) {
    put(x + static_cast<int>(i), y, {static_cast<std::uint8_t>(cp437[i]), attr});
  }
}

void Surface::fill(int x, int y, int width, std::uint8_t ch, std::uint8_t attr) {
  for (int i = 0; i < width; ++i) put(x + i, y, {ch, attr});
}

void Surface::fill(const Rect& local, std::uint8_t ch, std::uint8_t attr) {
  for (int y = local.a.y; y < local.b.y; ++y) fill(local.a.x, y, local.width(), ch, attr);
}

int Surface::hot_text(int x, int y, std::string_view text, std::uint8_t normal, std::uint8_t hot) {
  int column = x;
  bool in_hot = false;
  for (char c : text) {
    // A tilde switches the colour and takes no column: "~F2~ Ups" draws F2 hot and returns 6.
    if (c == '~') {
      in_hot = !in_hot;
      continue;
    }
    put(column++, y, {static_cast<std::uint8_t>(c), in_hot ? hot : normal});
  }
  return column - x;
}

void Surface::recolour(int x, int y, std::uint8_t attr) {
  // The cell is read before it is written, so the clip test has to come first.
  if (!visible(x, y)) return;
  Cell c = cells_.at(origin_.y + y, origin_.x + x);
  c.attr = attr;
  cells_.put_cell(origin_.y + y, origin_.x + x, c);
}

Surface Surface::part(const Rect& local) const {
  const Rect screen = local.moved(origin_.x, origin_.y);
  // The clip can only shrink, so a part never draws beyond its parent's visible area. The origin
  // stays at the part's own corner even when that is clipped off, which keeps its coordinates from
  // shifting.
  return Surface(cells_, clip_.intersect(screen), screen.a);
}

}  // namespace platform::ui
