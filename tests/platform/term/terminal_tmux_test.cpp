// The terminal screen on a real terminal (tmux): what it draws and what it
// takes back.

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"
#include "tests/support/tmux.h"

namespace {

// Cells that go back to a blank in the default colours are drawn as blanks
// again, however often: nothing of what they held stays on the terminal.
TEST(TerminalScreenUnderTmux, CellsThatReturnToABlankAreDrawnAgain) {
  testing_support::TempDir dir;
  testing_support::TmuxPane pane(CELLS_DRIVER_EXE, dir.path());
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(pane.wait_for("MARKED CELLS")) << pane.capture();
    ASSERT_TRUE(pane.wait_for("IN COLOUR")) << pane.capture();
    pane.type("x");
    ASSERT_TRUE(pane.wait_until_gone("MARKED CELLS")) << round << "\n" << pane.capture();
    ASSERT_TRUE(pane.wait_until_gone("IN COLOUR")) << round << "\n" << pane.capture();
    pane.type("x");
  }
  EXPECT_EQ(pane.wait_for_exit(), 0);
}

}  // namespace
