#pragma once
// Points and rectangles in cells. A rectangle's top-left corner is inside
// it and its bottom-right corner is not, so (5,6)-(75,20) is 70 columns by
// 14 rows.

#include <algorithm>

namespace platform::ui {

struct Point {
  int x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

struct Rect {
  Point a, b;

  constexpr Rect() = default;
  constexpr Rect(int ax, int ay, int bx, int by) : a{ax, ay}, b{bx, by} {}

  constexpr int width() const { return b.x - a.x; }
  constexpr int height() const { return b.y - a.y; }
  constexpr bool empty() const { return a.x >= b.x || a.y >= b.y; }
  constexpr bool contains(Point p) const { return p.x >= a.x && p.x < b.x && p.y >= a.y && p.y < b.y; }
  constexpr Rect moved(int dx, int dy) const { return {a.x + dx, a.y + dy, b.x + dx, b.y + dy}; }
  constexpr Rect intersect(const Rect& o) const {
    return {std::max(a.x, o.a.x), std::max(a.y, o.a.y), std::min(b.x, o.b.x), std::min(b.y, o.b.y)};
  }
  bool operator==(const Rect&) const = default;
};

}  // namespace platform::ui
