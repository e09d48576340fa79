#pragma once
// What the screen's user does: a key (a character, or a named key with its
// shift state) or a mouse click at a cell.

#include <cstdint>

namespace platform::term {

enum class Key : std::uint8_t {
  none,
  character,  // Event::ch holds the code page 437 character
  enter, esc, tab, back_tab, backspace,
  ins, del, home, end, page_up, page_down,
  up, down, left, right,
  f1, f2, f3, f4, f5, f6, f7, f8, f9, f10,
  alt,  // Alt with the letter or digit in Event::ch (upper case), such as Alt-X
};

enum class EventKind : std::uint8_t { nothing, key, mouse_left, mouse_right, resize };

struct Event {
  EventKind kind = EventKind::nothing;
  Key key = Key::none;
  char ch = 0;
  int row = 0, column = 0;  // of a mouse click

  static Event character(char c) { return {EventKind::key, Key::character, c}; }
  static Event named(Key k) { return {EventKind::key, k, 0}; }
  static Event alt_key(char letter) { return {EventKind::key, Key::alt, letter}; }
  static Event click(bool left, int row, int column) {
    return {left ? EventKind::mouse_left : EventKind::mouse_right, Key::none, 0, row, column};
  }
  bool is(Key k) const { return kind == EventKind::key && key == k; }
};

}  // namespace platform::term
