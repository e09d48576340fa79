/*
 * Drives a text entry field with scripted keys and clicks on a headless screen, then checks its
 * text, caret and drawn cells. Each test queues its events first; exec_view then works through
 * them and returns when the script runs out, so no closing key is needed. Snapshots queued between
 * events capture the screen at that point and are read back by index afterwards.
 */
#include <gtest/gtest.h>

#include "platform/ui/dialog.h"
#include "platform/ui/input_line.h"
#include "tests/platform/ui/ui_rig.h"

namespace platform::ui::testing {
namespace {

// A 20-column field of `max` characters in a dialog; the field's cells are
// screen row 3, columns 10 to 29.
struct Field {
  explicit Field(int max, std::string_view start = "") : dialog(Rect(0, 0, 40, 6), "Field") {
    // The dialog takes ownership, so line is valid only while dialog lives.
    line = dialog.insert(std::make_unique<InputLine>(Rect(10, 2, 30, 3), max));
    line->set_text(start);
  }
  Dialog dialog;
  InputLine* line;
};

std::vector<TermEvent> typed(std::string_view text) {
  std::vector<TermEvent> out;
  for (char c : text) out.push_back(TermEvent::character(c));
  return out;
}

// A new field starts overwriting with the caret at 0. GOODBYE replaces the five characters of
// HELLO and appends two, which the limit of 10 allows.
TEST(InputLine, OverwriteAtStartInsertAfterIns) {
  struct Case {
    const char* name;
    std::vector<TermEvent> keys;
    const char* text;
    int caret;
  };
  const auto k = TermEvent::named;
  const std::vector<Case> cases = {
      {"a typed character replaces the one under the caret", typed("J"), "JELLO", 1},
      {"overwriting runs on past the end", typed("GOODBYE"), "GOODBYE", 7},
      {"Ins switches to inserting", {k(Key::ins), TermEvent::character('X')}, "XHELLO", 1},
      {"and back", {k(Key::ins), TermEvent::character('X'), k(Key::ins), TermEvent::character('Y')}, "XYELLO", 2},
      {"End, Backspace", {k(Key::end), k(Key::backspace)}, "HELL", 4},
      {"Del at the caret", {k(Key::right), k(Key::del)}, "HLLO", 1},
      {"Left stops at the start", {k(Key::left), TermEvent::character('M')}, "MELLO", 1},
      {"Right stops at the end", {k(Key::end), k(Key::right), k(Key::right)}, "HELLO", 5},
      {"Home", {k(Key::end), k(Key::home), TermEvent::character('C')}, "CELLO", 1},
  };
  for (const Case& c : cases) {
    // Everything is built anew per case, so neither the caret nor the Ins mode carries over.
    term::HeadlessScreen s;
    RecordingApp app(s);
    Field f(10, "HELLO");
    for (const TermEvent& e : c.keys) s.push(e);
    app.exec_view(f.dialog);
    EXPECT_EQ(f.line->text(), c.text) << c.name;
    EXPECT_EQ(f.line->caret_position(), c.caret) << c.name;
  }
}

TEST(InputLine, SixtyCharactersScrollThroughTwentyColumns) {
  term::HeadlessScreen s;
  RecordingApp app(s);
  Field f(60);
  const std::string text = "123456789A123456789B123456789C123456789D123456789E123456789F";
  for (const TermEvent& e : typed(text)) s.push(e);
  s.push_snapshot();
  s.push({TermEvent::named(Key::home)});
  s.push_snapshot();
  // With 18 text columns the scroll ends at 7, so the view runs from index 7, an '8', to index 24,
  // a '5'.
  for (int i = 0; i < 25; ++i) s.push(TermEvent::named(Key::right));
  s.push_snapshot();
  app.exec_view(f.dialog);
  EXPECT_EQ(f.line->text(), text);
  const auto& shots = s.snapshots();
  // At the end: the last 18 characters after the left arrow; the caret on
  // the column after them.
  EXPECT_EQ(cells_text(shots[0], 3, 10, 20), "◄3456789E123456789F ");
  EXPECT_EQ(cells_text(shots[1], 3, 10, 20), " 123456789A12345678►");
  EXPECT_EQ(attr_at(shots[1], 3, 29), 0x1A);
  // 25 to the right: the caret at character 25, scrolled by 25 - 18.
  EXPECT_EQ(cells_text(shots[2], 3, 10, 20), "◄89A123456789B12345►");
}

TEST(InputLine, TextStopsAtItsMaximumLength) {
  term::HeadlessScreen s;
  RecordingApp app(s);
  Field f(5, "ABCDEFGH");
  EXPECT_EQ(f.line->text(), "ABCDE");  // cut when set
  // X (overwriting) and Y (inserting) are refused at the end, Z (inserting) at the start; the
  // second Ins returns to overwriting, so W replaces A.
  s.push({TermEvent::named(Key::end), TermEvent::character('X'), TermEvent::named(Key::ins), TermEvent::character('Y'),
          TermEvent::named(Key::home), TermEvent::character('Z'), TermEvent::named(Key::ins), TermEvent::character('W')});
  app.exec_view(f.dialog);
  // Neither mode lengthens a full text, so inserting is refused even inside
  // it; overwriting inside it still works.
  EXPECT_EQ(f.line->text(), "WBCDE");

  Field g(3);
  for (const TermEvent& e : typed("zipper")) s.push(e);
  app.exec_view(g.dialog);
  EXPECT_EQ(g.line->text(), "zip");
}

TEST(InputLine, AClickPutsTheCaret) {
  term::HeadlessScreen s;
  RecordingApp app(s);
  Field f(20, "C:\\FILES");
  // Text starts at column 11, after the left arrow's column, so column 14 is index 3, the F.
  // Column 28 is past the text, so the caret goes to its end and '!' is appended.
  s.push({TermEvent::click(true, 3, 14), TermEvent::character('x'), TermEvent::click(true, 3, 28),
          TermEvent::character('!')});
  app.exec_view(f.dialog);
  EXPECT_EQ(f.line->text(), "C:\\xILES!");
}

}  // namespace
}  // namespace platform::ui::testing
