// kavo-cells-driver: the terminal screen drawing a few cells and taking
// them back, for a test that reads the terminal (tmux). Every key shows
// the next frame; the last key ends it.

#include <vector>

#include "platform/term/cells.h"
#include "platform/term/terminal_screen.h"

int main() {
  using platform::term::CellBuffer;
  std::unique_ptr<platform::term::Screen> screen = platform::term::open_terminal_screen();
  if (!screen) return 1;
  CellBuffer blank;  // every cell a blank in 0x07
  CellBuffer marked = blank;
  marked.put_text(5, 10, "MARKED CELLS", 0x07);
  marked.put_text(6, 10, "IN COLOUR", 0x1E);
  const std::vector<const CellBuffer*> frames = {&marked, &blank, &marked, &blank};
  for (const CellBuffer* frame : frames) {
    screen->show(*frame);
    for (;;) {
      const platform::term::Event e = screen->next_event(100);
      if (e.kind == platform::term::EventKind::key || screen->input_ended()) break;
    }
  }
  return 0;
}
