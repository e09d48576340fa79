/*
 * Checks the menu bar, its pull-down menus and the status line by what they draw and which
 * commands they issue. Events and snapshot requests are queued on the headless screen, run() works
 * through them until a quit command or the end of the script, and the commands that reached the
 * application are then compared with the expected list in seen. Disabling a command must show in
 * both places and silence its keys.
 */
#include <gtest/gtest.h>

#include "tests/platform/ui/ui_rig.h"

namespace platform::ui::testing {
namespace {

// The app holds a reference to the screen, so screen must stay declared first: members are built
// in this order and destroyed in reverse. Each test gets a new pair, with seen and the snapshots
// empty.
class MenuTest : public ::testing::Test {
 protected:
  term::HeadlessScreen screen;
  RecordingApp app{screen};
};

TEST_F(MenuTest, TheBarAndAPullDownWithADisabledEntry) {
  app.disable_command(kDropToDos);
  screen.push({TermEvent::alt_key('E')});
  screen.push_snapshot();
  screen.push({TermEvent::named(Key::esc)});
  screen.push_snapshot();
  app.run();
  // Stops the test here if a snapshot is missing, before the indexing below.
  ASSERT_EQ(screen.snapshots().size(), 2u);
  const term::CellBuffer& open = screen.snapshots()[0];
  EXPECT_EQ(cells_text(open, 0, 0, 34), "  Exit  Pick_Lists  File_Ops      ");
  EXPECT_EQ(cells_text(open, 1, 0, 24), "░ ┌──────────────────┐ ░");
  EXPECT_EQ(cells_text(open, 2, 0, 24), "░ │ Close Window F10 │ ░");
  EXPECT_EQ(cells_text(open, 3, 0, 24), "░ │ Drop to DOS   F9 │ ░");
  EXPECT_EQ(cells_text(open, 4, 0, 24), "░ │ Exit       Alt-X │ ░");
  EXPECT_EQ(cells_text(open, 5, 0, 24), "░ └──────────────────┘ ░");
  EXPECT_EQ(cells_text(open, 6, 0, 24), "░░░░░░░░░░░░░░░░░░░░░░░░");
  // A shadow changes only the attribute and keeps the character beneath, which is why row 6 still
  // reads as plain background above.
  EXPECT_EQ(attr_at(open, 6, 3), 0x08);  // the box's shadow
  EXPECT_EQ(attr_at(open, 2, 23), 0x08);
  // The open title and the first entry are highlighted, hot letters stand
  // out, the disabled entry is grey on grey and its hot letter does not.
  EXPECT_EQ(attr_at(open, 0, 1), 0x20);
  // In the values below a high digit of 2 marks the highlight and 7 the normal ground; a low digit
  // of 4 marks a hot letter, 0 plain text and 8 a disabled entry.
  EXPECT_EQ(attr_at(open, 0, 2), 0x24);
  EXPECT_EQ(attr_at(open, 0, 8), 0x74);
  EXPECT_EQ(attr_at(open, 0, 9), 0x70);
  EXPECT_EQ(attr_at(open, 2, 4), 0x24);
  EXPECT_EQ(attr_at(open, 2, 5), 0x20);
  EXPECT_EQ(attr_at(open, 3, 4), 0x78);
  EXPECT_EQ(attr_at(open, 3, 5), 0x78);
  EXPECT_EQ(attr_at(open, 4, 5), 0x74);  // the "x" of "Exit"
  // Esc closed it.
  EXPECT_EQ(cells_text(screen.snapshots()[1], 1, 0, 6), "░░░░░░");
  EXPECT_EQ(attr_at(screen.snapshots()[1], 0, 1), 0x70);
  // Opening and closing a menu is not itself a command.
  EXPECT_TRUE(app.seen.empty());
}

TEST_F(MenuTest, KeysInAnOpenMenuMoveAndChoose) {
  struct Case {
    const char* name;
    std::vector<TermEvent> keys;
    std::vector<Command> seen;
  };
  const std::vector<Case> cases = {
      {"Enter on the first entry", {TermEvent::alt_key('E'), TermEvent::named(Key::enter)}, {commands::kClose}},
      {"Down skips nothing, Enter", {TermEvent::alt_key('E'), TermEvent::named(Key::down), TermEvent::named(Key::enter)},
       {kDropToDos}},
      {"Up wraps to the last entry",
       {TermEvent::alt_key('E'), TermEvent::named(Key::up), TermEvent::named(Key::enter)},
       {commands::kQuit}},
      {"the hot letter of an entry", {TermEvent::alt_key('P'), TermEvent::character('l')}, {219}},
      {"Down passes the separator",
       {TermEvent::alt_key('P'), TermEvent::named(Key::down), TermEvent::named(Key::enter)},
       {219}},
      {"Right opens the next menu", {TermEvent::alt_key('P'), TermEvent::named(Key::right), TermEvent::named(Key::enter)},
       {kMove}},
      {"Left opens the previous menu", {TermEvent::alt_key('F'), TermEvent::named(Key::left), TermEvent::named(Key::enter)},
       {kUploads}},
      {"Alt of another title switches", {TermEvent::alt_key('E'), TermEvent::alt_key('F'), TermEvent::character('m')},
       {kMove}},
      {"a click on an entry", {TermEvent::click(true, 0, 10), TermEvent::click(true, 2, 12)}, {kUploads}},
      {"a click beside the menu closes it", {TermEvent::click(true, 0, 3), TermEvent::click(true, 15, 60)}, {}},
  };
  for (const Case& c : cases) {
    // The fixture's own pair is not used: seen would pile up from case to case, and the quit case
    // ends its run. The end of the script adds no command, so a menu closed without a choice
    // leaves seen empty.
    term::HeadlessScreen s;
    RecordingApp a(s);
    for (const TermEvent& k : c.keys) s.push(k);
    a.run();
    EXPECT_EQ(a.seen, c.seen) << c.name;
  }
}

TEST_F(MenuTest, CommandSetsGreyAnEntryAndMuteItsKeys) {
  app.disable_commands({kDropToDos, kUploads});
  screen.push({TermEvent::named(Key::f9), TermEvent::named(Key::f2), TermEvent::alt_key('E')});
  screen.push_snapshot();
  // Down must rest on the grey entry: if it skipped to Exit, Enter would record kQuit. Enter there
  // issues nothing, and Esc then closes the menu.
  screen.push({TermEvent::named(Key::down), TermEvent::named(Key::enter), TermEvent::named(Key::esc)});
  screen.push_snapshot();
  app.run();
  EXPECT_TRUE(app.seen.empty());  // neither the keys nor Enter on the grey entry issued anything
  const term::CellBuffer& grey = screen.snapshots()[0];
  EXPECT_EQ(attr_at(grey, 3, 5), 0x78);
  // Status items of disabled commands are grey, their shortcut too.
  EXPECT_EQ(cells_text(grey, 24, 0, 40), " F2 Ups  F8 Info  F9 DOS  F10 Close     ");
  EXPECT_EQ(attr_at(grey, 24, 1), 0x78);
  EXPECT_EQ(attr_at(grey, 24, 10), 0x74);  // F8: enabled, shortcut colour
  EXPECT_EQ(attr_at(grey, 24, 18), 0x78);

  // The same app runs again, so the record is emptied first; kUploads stays disabled.
  app.seen.clear();
  app.enable_command(kDropToDos);
  screen.push({TermEvent::named(Key::f9), TermEvent::alt_key('E')});
  // This is snapshot 2, as the first run took two. It comes before Down, so the entry is checked
  // without the highlight, as 0x70.
  screen.push_snapshot();
  screen.push({TermEvent::named(Key::down), TermEvent::named(Key::enter)});
  app.run();
  EXPECT_EQ(app.seen, (std::vector<Command>{kDropToDos, kDropToDos}));
  EXPECT_EQ(attr_at(screen.snapshots()[2], 3, 5), 0x70);
  EXPECT_EQ(attr_at(screen.snapshots()[2], 24, 18), 0x74);
}

TEST_F(MenuTest, StatusLineKeysAndClicksIssueTheirCommands) {
  // F8 and the click on its status item at column 10 give kAbout twice; the click at column 60,
  // past the last item, adds nothing.
  screen.push({TermEvent::named(Key::f8), TermEvent::click(true, 24, 10), TermEvent::click(false, 24, 60),
               TermEvent::named(Key::f5), TermEvent::alt_key('X'), TermEvent::named(Key::f2)});
  EXPECT_EQ(app.run(), commands::kQuit);
  // F5 is the Move entry's accelerator; Alt-X quits before F2 is read.
  EXPECT_EQ(app.seen, (std::vector<Command>{kAbout, kAbout, kMove, commands::kQuit}));
  // F2 is still queued, which shows that the run stopped at Alt-X.
  EXPECT_FALSE(screen.idle());
}

TEST_F(MenuTest, TheIdleStepBroadcastsAChangeOfTheCommandsAndRunsTheHook) {
  // Counts the broadcasts that reach a view on the desktop. It leaves the event uncleared and
  // draws nothing.
  struct Listener : View {
    using View::View;
    void draw(Surface&) const override {}
    void handle_event(Event& e) override {
      if (e.what == What::broadcast && e.command == commands::kCommandSetChanged) ++heard;
    }
    int heard = 0;
  };
  // The desktop owns the view; the plain pointer is kept to read the count after the run.
  auto* listener = app.desktop().insert(std::make_unique<Listener>(Rect(0, 0, 1, 1)));
  int idles = 0;
  // The hook holds idles by reference and app outlives this local, so app must not run once the
  // test body has ended.
  app.idle_hook = [&] { ++idles; };
  // The change is made before the run and is announced by an idle step. The further idle steps do
  // not repeat it, so heard ends at 1.
  app.disable_command(kMove);
  screen.push({TermEvent{}, TermEvent{}, TermEvent::named(Key::f5), TermEvent{}});
  app.enable_command(kUploads);  // was enabled: no change
  app.run();
  EXPECT_EQ(listener->heard, 1);
  EXPECT_EQ(idles, 2);  // the last idle tick is the end of input
  // F5 is the accelerator of the disabled kMove, so it issues nothing; the broadcast is not
  // recorded either, as seen takes only What::command events.
  EXPECT_TRUE(app.seen.empty());
}

}  // namespace
}  // namespace platform::ui::testing
