#pragma once
// The manager on a board from the board builder, run on the headless
// screen over queued events.

#include <gtest/gtest.h>

#include <string>

#include "database/config_file.h"
#include "manager/file_ops.h"
#include "manager/load_config.h"
#include "manager/manager_app.h"
#include "platform/base/cp437.h"
#include "platform/clock/clock_object.h"
#include "tests/support/board.h"
#include "tests/support/db_checker.h"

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
    app.set_child_output(board.bbs_dir() + "/child.log");
    if (drive) app.set_backup_drive(drive);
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
  platform::floppy::BackupDrive* drive = nullptr;
  platform::term::HeadlessScreen screen;
  platform::FakeClock clock{platform::LocalDateTime{}};
};

// The manager with its operations on a board of download areas A and B.
struct OpsRig : Rig {
  OpsRig() {
    operations = &ops;
    board.reopen();
    board.add_area("B", 10, 4);
    board.close();
  }
  void push(const std::vector<platform::term::Event>& events) {
    for (const platform::term::Event& e : events) screen.push(e);
  }
  // F6 into area A's files (Down `area` times first), Down `file` times.
  void files(int area = 0, int file = 0) {
    screen.push(platform::term::Event::named(platform::term::Key::f6));
    for (int i = 0; i < area; ++i) screen.push(platform::term::Event::named(platform::term::Key::down));
    screen.push(platform::term::Event::named(platform::term::Key::enter));
    for (int i = 0; i < file; ++i) screen.push(platform::term::Event::named(platform::term::Key::down));
  }
  void command(char letter) { screen.push({platform::term::Event::alt_key('F'), platform::term::Event::character(letter)}); }
  void check() {
    EXPECT_EQ(testing_support::check_database(board.dir()), std::vector<std::string>{});
    EXPECT_EQ(board.disk_problems(), std::vector<std::string>{});
  }
  ManagerOperations ops;
};

}  // namespace manager
