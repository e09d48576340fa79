#pragma once
// An application on the headless screen, with a menu bar and status line
// in the manner of the manager's, that records the commands reaching it.

#include <string>
#include <vector>

#include "platform/base/cp437.h"
#include "platform/term/screen.h"
#include "platform/ui/application.h"

namespace platform::ui::testing {

using TermEvent = term::Event;

inline constexpr Command kDropToDos = 240, kUploads = 110, kMove = 211, kAbout = 208;

class RecordingApp : public Application {
 public:
  explicit RecordingApp(term::Screen& s) : Application(s) {
    set_menu_bar({
        {"~E~xit",
         {{"~C~lose Window F10", commands::kClose, KeyStroke::of(Key::f10)},
          {"~D~rop to DOS", kDropToDos, KeyStroke::of(Key::f9), "F9"},
          {"E~x~it", commands::kQuit, KeyStroke::alt('X'), "Alt-X"}}},
        {"~P~ick_Lists", {{"~U~pLoad File List F2", kUploads, KeyStroke::of(Key::f2)}, MenuItem::separator(),
                          {"~L~oad new Uploads", 219}}},
        {"~F~ile_Ops", {{"~M~ove F5", kMove, KeyStroke::of(Key::f5)}}},
    });
    set_status_line({{"", KeyStroke::alt('X'), commands::kQuit},
                     {"~F2~ Ups", KeyStroke::of(Key::f2), kUploads},
                     {"~F8~ Info", KeyStroke::of(Key::f8), kAbout},
                     {"~F9~ DOS", KeyStroke::of(Key::f9), kDropToDos},
                     {"~F10~ Close", KeyStroke::of(Key::f10), commands::kClose}});
  }
  // Records every command that reaches the application, before its views.
  void handle_event(Event& e) override {
    if (e.what == What::command) seen.push_back(e.command);
    Application::handle_event(e);
    e.clear();
  }
  std::vector<Command> seen;
};

// Columns [from, from + width) of a row, as UTF-8.
inline std::string cells_text(const term::CellBuffer& b, int row, int from = 0, int width = term::kColumns) {
  return cp437_to_utf8(b.row_text(row).substr(static_cast<std::size_t>(from), static_cast<std::size_t>(width)));
}

inline std::uint8_t attr_at(const term::CellBuffer& b, int row, int column) { return b.at(row, column).attr; }

}  // namespace platform::ui::testing
