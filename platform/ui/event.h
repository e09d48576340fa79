#pragma once
// What travels through the views: a key, a mouse click (in screen cells), a
// command, or a broadcast that every view sees.

#include "platform/term/events.h"
#include "platform/ui/commands.h"
#include "platform/ui/geometry.h"

namespace platform::ui {

using term::Key;

// A key as menus and status lines name it: F10, Alt-X, or a character.
struct KeyStroke {
  Key key = Key::none;
  char ch = 0;  // the character (Key::character) or the upper-case letter (Key::alt)

  static constexpr KeyStroke of(Key k) { return {k, 0}; }
  static constexpr KeyStroke alt(char letter) { return {Key::alt, letter}; }
  static constexpr KeyStroke character(char c) { return {Key::character, c}; }
  constexpr bool empty() const { return key == Key::none; }
  bool operator==(const KeyStroke&) const = default;
};

enum class What : std::uint8_t { nothing, key, mouse, command, broadcast };

struct Event {
  What what = What::nothing;
  KeyStroke key;              // What::key
  Point where;                // What::mouse: the cell, in screen coordinates
  bool right_button = false;  // What::mouse
  Command command = commands::kNone;  // What::command and What::broadcast
  const void* info = nullptr;          // what the sender attaches (a window to close, say)

  static Event of_key(KeyStroke k) {
    Event e;
    e.what = What::key;
    e.key = k;
    return e;
  }
  static Event of_command(Command c, const void* info = nullptr) {
    return {What::command, {}, {}, false, c, info};
  }
  static Event of_broadcast(Command c, const void* info = nullptr) {
    return {What::broadcast, {}, {}, false, c, info};
  }
  static Event of_click(Point where, bool right = false) {
    Event e;
    e.what = What::mouse;
    e.where = where;
    e.right_button = right;
    return e;
  }
  // Input from the screen back end; nothing for what the views do not see.
  static Event from(const term::Event& e);

  bool is_key(Key k) const { return what == What::key && key.key == k; }
  bool is_command(Command c) const { return what == What::command && command == c; }
  void clear() { what = What::nothing; }
};

}  // namespace platform::ui
