/*
 * Breaks a text into lines and draws those that fit the view's height. wrap_text cuts at newlines
 * and wrap_paragraph cuts each piece to the width. The lines are worked out anew on each draw, so
 * a changed text or size needs no further step.
 */
#include "platform/ui/static_text.h"

namespace platform::ui {
namespace {

constexpr char kCentre = '\x03';

void wrap_paragraph(std::string_view p, int width, std::vector<ShownLine>& out) {
  const bool centred = !p.empty() && p.front() == kCentre;
  // The mark is taken off once, and every line broken out of this paragraph is then centred.
  if (centred) p.remove_prefix(1);
  const auto w = static_cast<std::size_t>(width);
  // The body runs at least once, so an empty paragraph still gives a blank line.
  do {
    std::size_t take = std::min(p.size(), w);
    if (take < p.size()) {
      // Looks one character past the width, so a word that just fits stays whole: "hello world" at
      // width 5 breaks after "hello". Without a usable blank the word is cut at the width.
      const std::size_t blank = p.substr(0, take + 1).rfind(' ');
      if (blank != std::string_view::npos && blank > 0) take = blank;
    }
    std::string line(p.substr(0, take));
    p.remove_prefix(take);
    if (!p.empty() && p.front() == ' ') p.remove_prefix(1);
    const int column = centred ? (width - static_cast<int>(line.size())) / 2 : 0;
    out.push_back({column, std::move(line)});
  } while (!p.empty());
}

}  // namespace

std::vector<ShownLine> wrap_text(std::string_view text, int width) {
  std::vector<ShownLine> out;
  // With no width, wrap_paragraph could take nothing from a paragraph and would loop forever.
  if (width <= 0) return out;
  for (;;) {
    const std::size_t nl = text.find('\n');
    wrap_paragraph(text.substr(0, nl), width, out);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return out;
}

StaticText::StaticText(Rect bounds, std::string shown) : View(bounds), text(std::move(shown)) {}

const Palette& StaticText::palette() const {
  static const Palette p = {0, 6};
  return p;
}

void StaticText::draw(Surface& s) const {
  const std::uint8_t attr = colour(1);
  s.fill(extent(), ' ', attr);
  const std::vector<ShownLine> lines = wrap_text(text, bounds().width());
  for (std::size_t y = 0; y < lines.size() && static_cast<int>(y) < bounds().height(); ++y) {
    s.text(lines[y].column, static_cast<int>(y), lines[y].text, attr);
  }
}

}  // namespace platform::ui
