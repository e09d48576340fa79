/*
 * Runs the demo program in a tmux pane and works it as a user would, with keys and a click. The
 * demo draws in its own process, so a step waits for its text on the pane before the next input is
 * sent. A failed wait prints the captured pane.
 */
#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"
#include "tests/support/tmux.h"

namespace {

using testing_support::TmuxPane;

// The demo on a real terminal through ncursesw: keys, a click, colours of
// code page 437 drawn as Unicode, and the end.
TEST(UiDemoUnderTmux, DialogsBoxesMenusAndExit) {
  testing_support::TempDir dir;
  TmuxPane pane(UIDEMO_EXE, dir.path());
  ASSERT_TRUE(pane.wait_for("F2 Dialog  F3 Window  F10 Close")) << pane.capture();
  EXPECT_NE(pane.capture().find("  Demo  Boxes  Commands"), std::string::npos);

  pane.keys({"F2"});
  ASSERT_TRUE(pane.wait_for("═ Every Control ═")) << pane.capture();
  // End puts the caret behind the path already there, so "\OLD" is added to it.
  pane.keys({"End"});
  pane.type("\\OLD");
  pane.keys({"Tab"});
  pane.type("arj");
  pane.keys({"Enter"});
  ASSERT_TRUE(pane.wait_for("You entered C:\\BBS\\FILES\\OLD (arj,")) << pane.capture();
  pane.keys({"Enter"});

  pane.keys({"M-b"});
  ASSERT_TRUE(pane.wait_for("│ Confirm     │")) << pane.capture();
  pane.keys({"c"});
  ASSERT_TRUE(pane.wait_for("Do you want to CONTINUE ??")) << pane.capture();
  // Tab leaves the Yes button, so Enter gives another answer.
  pane.keys({"Tab", "Enter"});
  ASSERT_TRUE(pane.wait_for("You did not say Yes.")) << pane.capture();
  pane.keys({"Escape"});

  pane.click(24, 14);  // "F3 Window" on the status line
  ASSERT_TRUE(pane.wait_for("Written with the line writer.")) << pane.capture();
  pane.keys({"F10"});
  ASSERT_TRUE(pane.wait_until_gone("Written with the line writer.")) << pane.capture();

  EXPECT_EQ(pane.quit(), 0);
}

TEST(UiDemoUnderTmux, ASmallTerminalIsToldAndTheScreenComesBack) {
  testing_support::TempDir dir;
  TmuxPane pane(UIDEMO_EXE, dir.path(), 70, 20);
  ASSERT_TRUE(pane.wait_for("80 x 25")) << pane.capture();
  // Exactly 80 x 25 is enough for the demo to draw itself.
  pane.resize(80, 25);
  ASSERT_TRUE(pane.wait_for("F2 Dialog  F3 Window  F10 Close")) << pane.capture();
  EXPECT_EQ(pane.quit(), 0);
}

}  // namespace
