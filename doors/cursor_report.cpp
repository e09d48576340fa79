#include "doors/cursor_report.h"

namespace doors {

void CursorReport::finish(char final_byte) {
  state_ = State::text;
  const std::size_t semicolon = sequence_.find(';');
  const std::size_t digits = sequence_.size() - semicolon - 1;
  if (final_byte != 'R' || semicolon == std::string::npos || semicolon == 0 || semicolon > kDigits || digits == 0 ||
      digits > kDigits || sequence_.find(';', semicolon + 1) != std::string::npos) {
    return;  // another sequence (the answer to some other query), dropped
  }
  column_ = std::stoi(sequence_.substr(semicolon + 1));
}

std::string CursorReport::feed(std::string_view bytes) {
  std::string typed;
  for (const char c : bytes) {
    if (column_) {
      typed.push_back(c);
      continue;
    }
    switch (state_) {
      case State::text:
        if (c == '\x1b') state_ = State::escape;
        else typed.push_back(c);
        break;
      case State::escape:
        if (c == '[') {
          state_ = State::sequence;
          sequence_.clear();
        } else {
          state_ = State::text;  // a lone Escape, which the door takes no more than at a prompt
          if (c != '\x1b') typed.push_back(c);
          else state_ = State::escape;
        }
        break;
      case State::sequence:
        if ((c >= '0' && c <= '9') || c == ';') {
          sequence_.push_back(c);
          if (sequence_.size() > kLongest) state_ = State::skip;
        } else if (c >= '@' && c <= '~') {
          finish(c);
        } else if (c >= ' ' && c <= '?') {
          state_ = State::skip;  // parameters no report has ("?" of a device's attributes)
        } else {
          state_ = State::text;  // broken off: the sequence is dropped, the byte is taken as it comes
          if (c == '\x1b') state_ = State::escape;
          else typed.push_back(c);
        }
        break;
      case State::skip:
        if (c >= '@' && c <= '~') state_ = State::text;
        break;
    }
  }
  return typed;
}

}  // namespace doors
