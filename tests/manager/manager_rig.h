#pragma once
// The manager on a board from the board builder, run on the headless
// screen over queued events.

#include <gtest/gtest.h>

#include <string>

#include "database/config_file.h"
#include "manager/load_config.h"
#include "manager/manager_app.h"
#include "platform/base/cp437.h"
#include "platform/clock/clock_object.h"
#include "tests/support/board.h"

namespace manager {

// `width` cells of a row from column `from`, as UTF-8.
inline std::string text(const platform::term::CellBuffer& b, int row, int from, int width) {
  return platform::cp437_to_utf8(b.row_text(row).substr(static_cast<std::size_t>(from), static_cast<std::size_t>(width)));
}

// The texts of the message box centred on the desktop, joined by blanks.
inline std::string box(const platform::term::CellBuffer& b) {
  std::string out;
  for (int r = 9; r <= 13; ++r) {
    std::string t = text(b, r, 22, 36);
    const std::size_t from = t.find_first_not_of(' ');
    if (from == std::string::npos) continue;
    t = t.substr(from, t.find_last_not_of(' ') - from + 1);
    out += (out.empty() ? "" : " ") + t;
  }
  return out;
}

// The manager on a board, on the headless screen.
struct Rig {
  explicit Rig(bool configured = true) {
    if (!configured) {
      board.config().DIRREC.BBSDIR.clear();
      board.config().DIRREC.UPLOADDIR.clear();
    }
    board.add_area("A");
    board.add_xref_area("X");
    board.save_config();
    board.close();
    state.program_dir = board.dir();
    EXPECT_TRUE(LOADCONFIG(state));
  }
  // Runs the manager over the queued events; the end of input quits.
  void run() {
    TManagerApp app(screen, state, clock);
    app.set_file_operations(operations);
    app.start();
    opened = state.database_open;
    app.run();
    app.shut_down();
  }
  const platform::term::CellBuffer& shot(std::size_t i) const { return screen.snapshots().at(i); }
  database::QCONFIG saved() const {
    database::QCONFIG c;
    database::read_config(board.path("KAVO.Cfg"), c);
    return c;
  }

  testing_support::Board board;
  ManagerState state;
  bool opened = false;  // the database after start-up
  FileOperations* operations = nullptr;
  platform::term::HeadlessScreen screen;
  platform::FakeClock clock{platform::LocalDateTime{}};
};

}  // namespace manager
