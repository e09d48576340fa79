#pragma once
// The host terminal as the PC screen, through ncursesw.

#include <memory>

#include "platform/term/screen.h"

namespace platform::term {

// Takes the terminal over until the screen is destroyed. nullptr when
// standard input and output are no terminal.
std::unique_ptr<Screen> open_terminal_screen();

}  // namespace platform::term
