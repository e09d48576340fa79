/*
 * Reads the tilde marks in captions and matches key events against the marked letter. Comparison
 * is in upper case, and only a to z are converted.
 */
#include "platform/ui/hot_key.h"

namespace platform::ui {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

char hot_key(std::string_view text) {
  const std::size_t tilde = text.find('~');
  // "~O~k" gives 'O'. A missing or final tilde, or an empty pair, gives 0, which matches_hot_key()
  // never matches.
  if (tilde == std::string_view::npos || tilde + 1 >= text.size() || text[tilde + 1] == '~') return 0;
  return upper(text[tilde + 1]);
}

std::string shown_text(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c != '~') out.push_back(c);
  }
  return out;
}

int shown_length(std::string_view text) { return static_cast<int>(shown_text(text).size()); }

bool matches_hot_key(const Event& e, char hot, bool plain_letter) {
  if (hot == 0 || e.what != What::key) return false;
  if (e.key.key == Key::alt) return upper(e.key.ch) == hot;
  return plain_letter && e.key.key == Key::character && upper(e.key.ch) == hot;
}

}  // namespace platform::ui
