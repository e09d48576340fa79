/*
 * Runs dialogs, message boxes and windows on a HeadlessScreen and compares cells, attributes,
 * field contents and the command returned. Events are queued before exec_view or run takes them in
 * order, and a push_snapshot between them marks where a copy of the screen is kept. Once the queue
 * is empty the input counts as ended, which closes a dialog with kCancel. Views are placed
 * relative to their owner, and the desktop begins on screen row 1, so a desktop row r is screen
 * row r + 1.
 */
#include <gtest/gtest.h>

#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/input_line.h"
#include "platform/ui/label.h"
#include "platform/ui/message_box.h"
#include "platform/ui/radio_buttons.h"
#include "platform/ui/static_text.h"
#include "platform/ui/window.h"
#include "tests/platform/ui/ui_rig.h"

namespace platform::ui::testing {
namespace {

// A box character takes several bytes in UTF-8, so std::string(n, c) could not repeat it.
std::string repeated(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The dialog owns what is inserted; bbs and upload only point into it and are good for as long as
// it lives. The order of insertion is the Tab order: bbs, upload, Ok, Cancel, with the labels
// passed over. The last argument of the Ok button makes it the default, the one Enter presses from
// an input line.
struct DirectoryDialog {
  // The manager's directory dialog, at its bounds.
  DirectoryDialog() : dialog(Rect(5, 6, 75, 20), "System Directory Config") {
    bbs = dialog.insert(std::make_unique<InputLine>(Rect(25, 3, 63, 4), 60));
    dialog.insert(std::make_unique<Label>(Rect(5, 3, 23, 4), "BBS Directory", bbs));
    upload = dialog.insert(std::make_unique<InputLine>(Rect(25, 6, 63, 7), 60));
    dialog.insert(std::make_unique<Label>(Rect(5, 6, 23, 7), "Upload Directory", upload));
    dialog.insert(std::make_unique<Button>(Rect(15, 10, 25, 12), "~O~k", commands::kOk, true));
    dialog.insert(std::make_unique<Button>(Rect(28, 10, 38, 12), "~C~ancel", commands::kCancel));
    bbs->set_text("C:\\BBS");  // the first input line has the focus of itself
    upload->set_text("C:\\BBS\\UPLOADS");
  }
  Dialog dialog;
  InputLine* bbs;
  InputLine* upload;
};

// A window with two rows of its own over its frame, the second cut at its
// width.
class RowsWindow : public Window {
 public:
  using Window::Window;

 protected:
  // The base class draws first, so that the two rows lie over its background. After the text come
  // column, row, width and attribute: a width of 6 leaves "a much" of the second text.
  void draw_background(Surface& s) const override {
    Window::draw_background(s);
    text_row(s, "Area", 2, 1, 5, 0x1F);
    text_row(s, "a much longer text", 2, 2, 6, 0x71);
  }
};

// The screen is declared before the application because members are built in that order and the
// application is given the screen. A view passed to run() still belongs to the test.
class DialogTest : public ::testing::Test {
 protected:
  Command run(Window& w) { return app.exec_view(w); }
  term::HeadlessScreen screen;
  RecordingApp app{screen};
};

TEST_F(DialogTest, ADialogAtItsBoundsWithInputLinesLabelsAndButtons) {
  DirectoryDialog d;
  // The snapshot has to be queued before Esc, which ends the dialog.
  screen.push_snapshot();
  screen.push({TermEvent::named(Key::esc)});
  EXPECT_EQ(run(d.dialog), commands::kCancel);
  const term::CellBuffer& b = screen.snapshots().at(0);
  // Desktop (5,6)-(75,20) is screen rows 7 to 20, columns 5 to 74.
  const std::vector<std::string> rows = {
      "╔═[■]═════════════════ System Directory Config ══════════════════════╗",
      "║                                                                    ║",
      "║                                                                    ║",
      "║     BBS Directory       C:\\BBS                                     ║",
      "║                                                                    ║",
      "║                                                                    ║",
      "║     Upload Directory    C:\\BBS\\UPLOADS                             ║",
      "║                                                                    ║",
      "║                                                                    ║",
      "║                                                                    ║",
      "║                 Ok    ▄    Cancel  ▄                               ║",
      "║               ▀▀▀▀▀▀▀▀▀    ▀▀▀▀▀▀▀▀▀                               ║",
      "║                                                                    ║",
      "╚════════════════════════════════════════════════════════════════════╝",
  };
  // The right and bottom edges of a Rect are outside it: 75 - 5 = 70 columns and 20 - 6 = 14 rows.
  for (int i = 0; i < 14; ++i) EXPECT_EQ(cells_text(b, 7 + i, 5, 70), rows[static_cast<std::size_t>(i)]) << i;
  EXPECT_EQ(cells_text(b, 7, 0, 5), "░░░░░");
  // Shadow: two columns right of the dialog, one row below it.
  EXPECT_EQ(attr_at(b, 8, 75), 0x08);
  EXPECT_EQ(attr_at(b, 21, 7), 0x08);
  // The shadow begins one row down, so beside the title row the desktop keeps its own colour.
  EXPECT_EQ(attr_at(b, 7, 75), 0x71);
  // Frame, icon, text, input line, focused label, default button face and
  // its hot key, the other button, shadows.
  EXPECT_EQ(attr_at(b, 7, 5), 0x7F);
  // The dialog starts at column 5 and the square of the close icon is its column 3: 5 + 3 = 8.
  EXPECT_EQ(attr_at(b, 7, 8), 0x7A);
  EXPECT_EQ(attr_at(b, 10, 30), 0x1F);
  EXPECT_EQ(attr_at(b, 10, 11), 0x7F);  // its input line has the focus
  EXPECT_EQ(attr_at(b, 13, 11), 0x70);
  EXPECT_EQ(attr_at(b, 17, 23), 0x2E);  // "O"
  EXPECT_EQ(attr_at(b, 17, 24), 0x2B);  // "k", default
  EXPECT_EQ(attr_at(b, 17, 34), 0x2E);  // "C" of Cancel
  EXPECT_EQ(attr_at(b, 17, 35), 0x20);
  // The button covers dialog columns 15 to 24, and its last column is shadow: 5 + 24 = 29.
  EXPECT_EQ(attr_at(b, 17, 29), 0x70);
  // The caret stands in the focused input line, on its first character.
  EXPECT_EQ(screen.cursor(), std::make_pair(10, 31));
}

TEST_F(DialogTest, KeyboardNavigation) {
  struct Case {
    const char* name;
    std::vector<TermEvent> keys;
    Command result;
    const char* bbs;
    const char* upload;
  };
  const auto ch = [](char c) { return TermEvent::character(c); };
  // A typed character replaces the one under the caret, which starts on the first: "D" turns
  // "C:\BBS" into "D:\BBS". Two Tabs from the first line reach Ok and three reach Cancel, while
  // Shift-Tab goes round to Cancel at once. Clicks give screen row, then column: the upload label
  // is on row 1 + 6 + 6 = 13.
  const std::vector<Case> cases = {
      {"Enter in an input line presses the default button", {ch('D'), TermEvent::named(Key::enter)}, commands::kOk,
       "D:\\BBS", "C:\\BBS\\UPLOADS"},
      {"Tab moves to the next input line", {TermEvent::named(Key::tab), ch('X'), TermEvent::named(Key::enter)},
       commands::kOk, "C:\\BBS", "X:\\BBS\\UPLOADS"},
      {"Shift-Tab goes back round to the last button",
       {TermEvent::named(Key::back_tab), TermEvent::named(Key::enter)}, commands::kCancel, "C:\\BBS",
       "C:\\BBS\\UPLOADS"},
      {"Tab onto a button, Enter presses that one",
       {TermEvent::named(Key::tab), TermEvent::named(Key::tab), TermEvent::named(Key::tab), TermEvent::named(Key::enter)},
       commands::kCancel, "C:\\BBS", "C:\\BBS\\UPLOADS"},
      {"the space bar presses the focused button",
       {TermEvent::named(Key::tab), TermEvent::named(Key::tab), ch(' ')}, commands::kOk, "C:\\BBS", "C:\\BBS\\UPLOADS"},
      {"a plain hot letter works where no input line takes it",
       {TermEvent::named(Key::tab), TermEvent::named(Key::tab), ch('c')}, commands::kCancel, "C:\\BBS",
       "C:\\BBS\\UPLOADS"},
      {"in an input line the letter is typed", {ch('c'), TermEvent::named(Key::esc)}, commands::kCancel, "c:\\BBS",
       "C:\\BBS\\UPLOADS"},
      {"Alt with a button's hot key presses it", {TermEvent::alt_key('O')}, commands::kOk, "C:\\BBS",
       "C:\\BBS\\UPLOADS"},
      {"Esc cancels", {TermEvent::named(Key::esc)}, commands::kCancel, "C:\\BBS", "C:\\BBS\\UPLOADS"},
      {"a click on a label focuses its input line",
       {TermEvent::click(true, 13, 12), ch('E'), TermEvent::named(Key::enter)}, commands::kOk, "C:\\BBS",
       "E:\\BBS\\UPLOADS"},
      {"a click on a button presses it", {TermEvent::click(true, 17, 35)}, commands::kCancel, "C:\\BBS",
       "C:\\BBS\\UPLOADS"},
      {"a click outside the dialog is nothing", {TermEvent::click(true, 2, 2), TermEvent::named(Key::enter)},
       commands::kOk, "C:\\BBS", "C:\\BBS\\UPLOADS"},
      {"the end of input cancels", {}, commands::kCancel, "C:\\BBS", "C:\\BBS\\UPLOADS"},
  };
  for (const Case& c : cases) {
    // A new screen, application and dialog for each case, so that no text, focus or unread event
    // is carried into the next.
    term::HeadlessScreen s;
    RecordingApp a(s);
    DirectoryDialog d;
    for (const TermEvent& k : c.keys) s.push(k);
    EXPECT_EQ(a.exec_view(d.dialog), c.result) << c.name;
    EXPECT_EQ(d.bbs->text(), c.bbs) << c.name;
    EXPECT_EQ(d.upload->text(), c.upload) << c.name;
    // exec_view has taken the dialog off the desktop again, although the object itself is still
    // alive here.
    EXPECT_EQ(a.desktop().child_count(), 0u) << c.name;
  }
}

TEST_F(DialogTest, LabelHotKeysFocusTheirInputLine) {
  Dialog d(Rect(0, 0, 40, 10), "Hot");
  auto* name = d.insert(std::make_unique<InputLine>(Rect(12, 2, 30, 3), 20));
  d.insert(std::make_unique<Label>(Rect(2, 2, 11, 3), "~N~ame", name));
  auto* town = d.insert(std::make_unique<InputLine>(Rect(12, 4, 30, 5), 20));
  d.insert(std::make_unique<Label>(Rect(2, 4, 11, 5), "~T~own", town));
  d.insert(std::make_unique<Button>(Rect(2, 7, 12, 9), "~O~k", commands::kOk, true));
  name->focus();
  // Alt-T moves to the town line, which takes "x"; Alt-N moves back, and "y" and "t" are then
  // typed into the name line. Enter presses the default button.
  screen.push({TermEvent::alt_key('T'), TermEvent::character('x'), TermEvent::alt_key('N'), TermEvent::character('y'),
               TermEvent::character('t'), TermEvent::named(Key::enter)});
  EXPECT_EQ(run(d), commands::kOk);
  EXPECT_EQ(town->text(), "x");
  EXPECT_EQ(name->text(), "yt");  // a plain T in an input line is typed, not a hot key
}

TEST_F(DialogTest, MessageBoxesOfEachKind) {
  // An empty title_row marks a case where only the returned command is checked, not the drawing.
  struct Case {
    MessageKind kind;
    unsigned buttons;
    const char* title_row;
    const char* button_row;
    std::vector<TermEvent> keys;
    Command result;
  };
  // Enter presses the first button, and Tab moves on to the next. Esc returns kCancel even where
  // the box has no such button. The plain letter "k" presses OK, as the box has no input line to
  // take it.
  const std::vector<Case> cases = {
      {MessageKind::error, kOkButton, "╔═[■]═══════════ Error ════════════════╗",
       "║                 OK    ▄              ║", {TermEvent::named(Key::enter)}, commands::kOk},
      {MessageKind::information, kOkButton, "╔═[■]════════ Information ═════════════╗",
       "║                 OK    ▄              ║", {TermEvent::named(Key::esc)}, commands::kCancel},
      {MessageKind::warning, kOkButton, "╔═[■]══════════ Warning ═══════════════╗",
       "║                 OK    ▄              ║", {TermEvent::character('k')}, commands::kOk},
      {MessageKind::confirmation, kYesButton | kNoButton, "╔═[■]══════════ Confirm ═══════════════╗",
       "║          Yes    ▄     No    ▄        ║", {TermEvent::named(Key::enter)}, commands::kYes},
      {MessageKind::confirmation, kYesButton | kNoButton, "", "", {TermEvent::character('n')}, commands::kNo},
      {MessageKind::confirmation, kYesButton | kNoButton, "", "", {TermEvent::named(Key::tab), TermEvent::named(Key::enter)},
       commands::kNo},
      {MessageKind::confirmation, kYesButton | kNoButton, "", "", {TermEvent::named(Key::esc)}, commands::kCancel},
  };
  for (const Case& c : cases) {
    term::HeadlessScreen s;
    RecordingApp a(s);
    s.push_snapshot();
    for (const TermEvent& k : c.keys) s.push(k);
    // The text with its leading blank is 36 characters, one more than the 35 columns it has, so
    // "Configuration" goes to the next row. The leading blank is kept, which puts "First" one
    // column further in than "Configuration".
    EXPECT_EQ(message_box(a, " First Assign Areas in Configuration", c.kind, c.buttons), c.result);
    if (*c.title_row == 0) continue;
    const term::CellBuffer& b = s.snapshots().at(0);
    // 40 x 9, centred on the 80 x 23 desktop: screen rows 8 to 16, columns 20 to 59.
    EXPECT_EQ(cells_text(b, 8, 18, 44), std::string("░░") + c.title_row + "░░") << c.title_row;
    // The text from column 3 of row 2, broken to the 35 columns it has.
    EXPECT_EQ(cells_text(b, 10, 20, 40), "║   First Assign Areas in              ║");
    EXPECT_EQ(cells_text(b, 11, 20, 40), "║  Configuration                       ║");
    EXPECT_EQ(cells_text(b, 14, 20, 40), c.button_row);
    EXPECT_EQ(cells_text(b, 16, 20, 40), "╚══════════════════════════════════════╝");
  }
}

TEST_F(DialogTest, StaticTextsBreakAtBlanksAndCentreMarkedLines) {
  // The \x03 marks a centred line and is not part of its text: 12 characters in 20 leave (20 - 12)
  // / 2 = 4 columns before it. "This function Imports" would need 21 columns, and so would
  // "Imports One Files.BBS", so both break before their last word.
  const std::vector<ShownLine> lines = wrap_text("\x03KAVO Ver 4.1\nThis function Imports One Files.BBS file", 20);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].column, 4);
  EXPECT_EQ(lines[0].text, "KAVO Ver 4.1");
  EXPECT_EQ(lines[1].text, "This function");
  EXPECT_EQ(lines[2].text, "Imports One");
  EXPECT_EQ(lines[3].text, "Files.BBS file");
  // 25 letters at a width of 10 give pieces of 10, 10 and 5.
  EXPECT_EQ(wrap_text("ABCDEFGHIJKLMNOPQRSTUVWXY", 10).size(), 3u);  // no blank: cut hard
}

TEST_F(DialogTest, RadioButtonsChooseWithArrowsSpaceClicksAndHotKeys) {
  Dialog d(Rect(20, 3, 65, 19), "Convert Compression");
  auto* kinds = d.insert(std::make_unique<RadioButtons>(
      Rect(5, 5, 15, 15), std::vector<std::string>{"ZIP", "ARJ", "LZH", "~P~AK"}));
  d.insert(std::make_unique<Button>(Rect(20, 9, 32, 11), "~O~k", commands::kOk, true));
  // The value is the index of the chosen item, counted from 0, so 1 is ARJ.
  kinds->value = 1;
  kinds->focus();
  screen.push_snapshot();
  // An arrow key chooses as it moves: ARJ (1) becomes LZH (2) without a space.
  screen.push({TermEvent::named(Key::down)});
  screen.push_snapshot();
  screen.push({TermEvent::named(Key::enter)});
  EXPECT_EQ(run(d), commands::kOk);
  EXPECT_EQ(kinds->value, 2);
  const term::CellBuffer& before = screen.snapshots()[0];
  EXPECT_EQ(cells_text(before, 9, 25, 10), " ( ) ZIP  ");
  EXPECT_EQ(cells_text(before, 10, 25, 10), " (•) ARJ  ");
  EXPECT_EQ(attr_at(before, 10, 25), 0x3F);  // the focused item
  EXPECT_EQ(attr_at(before, 9, 25), 0x30);
  EXPECT_EQ(cells_text(screen.snapshots()[1], 11, 25, 10), " (•) LZH  ");

  // The same dialog is run again and keeps its value between runs. The group starts on screen row
  // 1 + 3 + 5 = 9, so this click hits its first item, ZIP.
  screen.push({TermEvent::click(true, 9, 27), TermEvent::named(Key::enter)});
  run(d);
  EXPECT_EQ(kinds->value, 0);
  screen.push({TermEvent::alt_key('P'), TermEvent::named(Key::enter)});
  run(d);
  EXPECT_EQ(kinds->value, 3);
  // From PAK (3) two steps up lead to ARJ (1); the space then chooses the item that is already
  // chosen.
  screen.push({TermEvent::named(Key::up), TermEvent::named(Key::up), TermEvent::character(' '),
               TermEvent::named(Key::enter)});
  run(d);
  EXPECT_EQ(kinds->value, 1);
}

TEST_F(DialogTest, WindowsFrameNumberCloseIconAndTextRows) {
  // The desktop takes ownership of both windows. The two pointers are used only before run(),
  // which closes them.
  auto* back = app.desktop().insert(std::make_unique<RowsWindow>(Rect(0, 0, 80, 23), "Back", 1));
  auto* front = app.desktop().insert(std::make_unique<Window>(Rect(10, 5, 40, 10), "Front", 2));
  // Without the move flag move_to refuses and returns false. For the other window it returns true
  // even though the position is the one it already has.
  front->flags.move = false;
  EXPECT_FALSE(front->move_to({0, 0}));
  EXPECT_TRUE(back->move_to({0, 0}));
  // Three pictures are taken: both windows, the back window alone, and the empty desktop.
  screen.push_snapshot();
  screen.push({TermEvent::click(true, 6, 13)});  // the front window's close icon
  screen.push_snapshot();
  screen.push({TermEvent::named(Key::f10)});  // closes the window that is left
  screen.push_snapshot();
  app.run();
  const auto& shots = screen.snapshots();
  ASSERT_EQ(shots.size(), 3u);
  // 1 + 36 + 6 + 34 + 3 = 80 columns. A window that is not active has a single frame with its
  // number but no close icon.
  EXPECT_EQ(cells_text(shots[0], 1, 0, 80), "┌" + repeated("─", 36) + " Back " + repeated("─", 34) + "1─┐");
  EXPECT_EQ(cells_text(shots[0], 2, 0, 8), "│ Area  ");
  EXPECT_EQ(cells_text(shots[0], 3, 0, 9), "│ a much ");  // cut at its width
  EXPECT_EQ(attr_at(shots[0], 3, 2), 0x71);
  // Column 8 is the first one after the row's six columns, 2 to 7, and shows the window's own
  // colour.
  EXPECT_EQ(attr_at(shots[0], 3, 8), 0x17);
  EXPECT_EQ(cells_text(shots[0], 6, 10, 30), "╔═[■]══════ Front ═════════2═╗");
  EXPECT_EQ(attr_at(shots[0], 6, 10), 0x1F);
  EXPECT_EQ(attr_at(shots[0], 1, 0), 0x17);  // the passive frame
  // With the front window closed the back one becomes active, and gets the double frame and the
  // close icon.
  EXPECT_EQ(cells_text(shots[1], 1, 0, 8), "╔═[■]═══");
  EXPECT_EQ(cells_text(shots[1], 6, 10, 6), "      ");  // gone; the back window shows
  EXPECT_EQ(cells_text(shots[2], 1, 0, 8), "░░░░░░░░");
  EXPECT_EQ(app.desktop().child_count(), 0u);
  // Both close commands reached the application and went on to the windows.
  EXPECT_EQ(app.seen, (std::vector<Command>{commands::kClose, commands::kClose}));
}

TEST_F(DialogTest, DialogsInWindowColours) {
  struct Case {
    WindowColour colour;
    std::uint8_t frame, text, label, selected_label, input, shadow;
  };
  // In blue the label of the focused line stands out, 0x71 against 0x1E; in gray both labels are
  // 0x70.
  for (const Case& c : {Case{WindowColour::blue, 0x1F, 0x1E, 0x1E, 0x71, 0x1E, 0x17},
                        Case{WindowColour::gray, 0x7F, 0x70, 0x70, 0x70, 0x70, 0x70}}) {
    term::HeadlessScreen s;
    RecordingApp a(s);
    Dialog d(Rect(0, 0, 80, 23), "File Search");
    d.set_palette(dialog_palette_in(c.colour));
    auto* in = d.insert(std::make_unique<InputLine>(Rect(22, 4, 40, 5), 15));
    d.insert(std::make_unique<Label>(Rect(4, 4, 20, 5), "Search For:", in));
    d.insert(std::make_unique<StaticText>(Rect(4, 6, 20, 7), "found"));
    auto* other = d.insert(std::make_unique<InputLine>(Rect(22, 8, 40, 9), 15));
    d.insert(std::make_unique<Label>(Rect(4, 8, 20, 9), "Other", other));
    d.insert(std::make_unique<Button>(Rect(60, 1, 74, 3), "~D~one", commands::kCancel, true));
    // The focus on the first line makes "Search For:" the selected label and leaves "Other" as the
    // plain one to compare with.
    in->focus();
    s.push_snapshot();
    // No key is queued, so the dialog is drawn, the snapshot taken, and the end of input closes
    // it.
    a.exec_view(d);
    const term::CellBuffer& b = s.snapshots().at(0);
    EXPECT_EQ(attr_at(b, 1, 0), c.frame);
    EXPECT_EQ(attr_at(b, 7, 5), c.text);
    EXPECT_EQ(attr_at(b, 9, 5), c.label);
    EXPECT_EQ(attr_at(b, 5, 5), c.selected_label);
    EXPECT_EQ(attr_at(b, 5, 23), c.input);
    EXPECT_EQ(attr_at(b, 3, 65), c.shadow);  // under the button
  }
}

}  // namespace
}  // namespace platform::ui::testing
