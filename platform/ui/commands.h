#pragma once
// Commands are numbers. Menus, status-line keys and buttons issue them; the
// application enables and disables them in sets, and a disabled command is
// greyed in the menu and its key does nothing.

#include <bitset>
#include <cstdint>
#include <initializer_list>

namespace platform::ui {

using Command = std::uint16_t;

// The framework's own numbers; programs number theirs from 100 on.
namespace commands {
inline constexpr Command kNone = 0;
inline constexpr Command kQuit = 1;
inline constexpr Command kClose = 4;
inline constexpr Command kOk = 10;
inline constexpr Command kCancel = 11;
inline constexpr Command kYes = 12;
inline constexpr Command kNo = 13;
// Broadcasts.
inline constexpr Command kDefault = 14;             // Enter in a dialog: the default button presses
inline constexpr Command kCommandSetChanged = 52;   // sent from the idle step after a change
}  // namespace commands

// A set of command numbers. Numbers from kSize on cannot be disabled.
class CommandSet {
 public:
  static constexpr Command kSize = 1024;

  CommandSet() = default;
  CommandSet(std::initializer_list<Command> list) {
    for (Command c : list) insert(c);
  }
  bool contains(Command c) const { return c < kSize && bits_[c]; }
  void insert(Command c) {
    if (c < kSize) bits_[c] = true;
  }
  void erase(Command c) {
    if (c < kSize) bits_[c] = false;
  }
  void insert(const CommandSet& o) { bits_ |= o.bits_; }
  void erase(const CommandSet& o) { bits_ &= ~o.bits_; }
  // Keeps only the commands that `o` holds too.
  void keep(const CommandSet& o) { bits_ &= o.bits_; }
  bool operator==(const CommandSet&) const = default;

 private:
  std::bitset<kSize> bits_;
};

}  // namespace platform::ui
