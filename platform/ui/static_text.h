#pragma once
// A text that only shows: broken into lines at blanks to fit the width, a
// "\n" starts a new line, and a line that begins with "\x03" is centred.

#include <string>
#include <vector>

#include "platform/ui/view.h"

namespace platform::ui {

class StaticText : public View {
 public:
  StaticText(Rect bounds, std::string text);

  std::string text;

  void draw(Surface& s) const override;
  const Palette& palette() const override;
};

// The lines a text of that width shows, each with its column.
struct ShownLine {
  int column;
  std::string text;
};
std::vector<ShownLine> wrap_text(std::string_view text, int width);

}  // namespace platform::ui
