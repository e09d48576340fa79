#pragma once
// A one-line text field of at most `max_length` characters. It shows
// width - 2 of them from column 1; an arrow in the first or last column
// tells that the text runs on to that side, and the field scrolls as the
// caret moves. It starts in overwrite mode (a typed character replaces the
// one under the caret); Ins switches to insert mode and back. A character
// that would make the text longer than `max_length` is refused.

#include <string>
#include <string_view>

#include "platform/ui/view.h"

namespace platform::ui {

class InputLine : public View {
 public:
  InputLine(Rect bounds, int max_length);

  const std::string& text() const { return text_; }
  // Cut at the maximum; the caret goes to the start.
  void set_text(std::string_view t);
  int max_length() const { return max_length_; }
  bool overwrite() const { return overwrite_; }
  int caret_position() const { return caret_; }
  int first_shown() const { return first_; }

  void draw(Surface& s) const override;
  void handle_event(Event& e) override;
  std::optional<Point> caret() const override { return Point{caret_ - first_ + 1, 0}; }
  const Palette& palette() const override;

 private:
  bool edit(const KeyStroke& k);
  void type(char c);
  void scroll_to_caret();
  int shown_width() const { return std::max(bounds().width() - 2, 1); }

  std::string text_;
  int max_length_;
  int caret_ = 0, first_ = 0;
  bool overwrite_ = true;
};

}  // namespace platform::ui
