/*
 * Edits one line of text through a caret index and the index of the first shown character. A key
 * goes to edit(), which changes text and caret and reports whether it took the key;
 * scroll_to_caret() then brings the caret back into view. Keys it does not take stay uncleared for
 * other views. The caret stays between 0 and the text length.
 */
#include "platform/ui/input_line.h"

#include <algorithm>

namespace platform::ui {
namespace {

enum Entry { kText = 1, kArrows = 4 };
constexpr std::uint8_t kLeftArrow = 0x11, kRightArrow = 0x10;

}  // namespace

InputLine::InputLine(Rect bounds, int max_length) : View(bounds), max_length_(max_length) {
  options.selectable = true;
}

const Palette& InputLine::palette() const {
  static const Palette p = {0, 19, 19, 20, 21};
  return p;
}

void InputLine::set_text(std::string_view t) {
  // A negative maximum counts as 0; cast directly, it would become a huge length.
  text_ = std::string(t.substr(0, static_cast<std::size_t>(std::max(max_length_, 0))));
  caret_ = first_ = 0;
}

void InputLine::draw(Surface& s) const {
  const std::uint8_t attr = colour(kText);
  const int w = bounds().width();
  s.fill(0, 0, w, ' ', attr);
  const auto first = static_cast<std::size_t>(first_);
  s.text(1, 0, std::string_view(text_).substr(std::min(first, text_.size()), static_cast<std::size_t>(shown_width())),
         attr);
  if (first_ > 0) s.put(0, 0, {kLeftArrow, colour(kArrows)});
  // At width 12, ten characters show: a text of 15 has the right arrow while first_ is below 5.
  if (first_ + shown_width() < static_cast<int>(text_.size())) s.put(w - 1, 0, {kRightArrow, colour(kArrows)});
}

void InputLine::handle_event(Event& e) {
  if (!selected()) return;
  if (e.what == What::mouse) {
    // Column 1 shows the character at first_, hence the - 1: with first_ 5, a click in column 3
    // puts the caret at 7, or at the end of a shorter text.
    caret_ = std::clamp(first_ + to_local(e.where).x - 1, 0, static_cast<int>(text_.size()));
    scroll_to_caret();
    e.clear();
  } else if (e.what == What::key && edit(e.key)) {
    scroll_to_caret();
    e.clear();
  }
}

bool InputLine::edit(const KeyStroke& k) {
  const int len = static_cast<int>(text_.size());
  switch (k.key) {
    case Key::character:
      // The cast lets codes above 127 through where char is signed.
      if (static_cast<unsigned char>(k.ch) < 32) return false;
      type(k.ch);
      return true;
    case Key::left: caret_ = std::max(caret_ - 1, 0); return true;
    case Key::right: caret_ = std::min(caret_ + 1, len); return true;
    case Key::home: caret_ = 0; return true;
    case Key::end: caret_ = len; return true;
    case Key::backspace:
      if (caret_ > 0) text_.erase(static_cast<std::size_t>(--caret_), 1);
      return true;
    case Key::del:
      if (caret_ < len) text_.erase(static_cast<std::size_t>(caret_), 1);
      return true;
    case Key::ins: overwrite_ = !overwrite_; return true;
    default: return false;
  }
}

void InputLine::type(char c) {
  const auto at = static_cast<std::size_t>(caret_);
  // Overwriting adds no length, so it works in a full field; at the end of the text a character is
  // appended instead.
  if (overwrite_ && at < text_.size()) {
    text_[at] = c;
  } else if (static_cast<int>(text_.size()) < max_length_) {
    text_.insert(at, 1, c);
  } else {
    return;
  }
  ++caret_;
}

// The caret may stand on the right arrow's column at the end of the text.
void InputLine::scroll_to_caret() {
  first_ = std::min(first_, caret_);
  // With ten shown and the caret moving to 12, first_ becomes 2 and the caret stands in column 11.
  first_ = std::max(first_, caret_ - shown_width());
}

}  // namespace platform::ui
