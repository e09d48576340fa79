// The selector windows on the headless screen: their rows, panes, keys,
// clicks, tags and the command groups they switch, and the file commands'
// own steps before their operation.

#include <gtest/gtest.h>

#include <functional>

#include "database/dateunit.h"
#include "manager/list_colours.h"
#include "manager/file_operations.h"
#include "manager/pane_lines.h"
#include "manager/panes.h"
#include "tests/manager/manager_rig.h"
#include "tests/support/db_checker.h"

namespace manager {
namespace {

using platform::term::Event;
using platform::term::Key;
using Lines = std::vector<std::string>;

// Rows `from` to `to` of the window's columns 1..78, trailing blanks off.
Lines rows(const platform::term::CellBuffer& b, int from, int to, int column = 1, int width = 78) {
  // The text is UTF-8, where a blank byte is never part of a longer character, so trimming byte by
  // byte cannot cut one in two. A blank row stays in the result as an empty string, which keeps
  // entry i on screen row `from` + i.
  Lines out;
  for (int r = from; r <= to; ++r) {
    std::string t = text(b, r, column, width);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    out.push_back(t);
  }
  return out;
}


// Row and column are screen cells counted from 0. With `left` false it is the right button, which
// toggles the tag of a file row.
Event click(int row, int column, bool left = true) { return Event::click(left, row, column); }

// Records each operation the selectors hand on.
struct RecordingOperations : FileOperations {
  // A file command has to be offered here before the selectors hand it on; with the full set none
  // of them is greyed for want of an operation.
  CommandSet available() const override { return file_commands(); }
  OperationAnswer run(ManagerServices&, const FileCommand& c) override {
    // One line a call, such as "211 DN E tagged 3": the command number, the mode letters, the key
    // of the picked area or "-" when none was picked, and the number of tags in the list.
    calls.push_back(std::to_string(c.command) + " " + std::string(mode_letters(c.mode)) + " " +
                    (c.picked ? c.picked->key : std::string("-")) + " tagged " + std::to_string(c.list.tagged));
    return {true};
  }
  Lines calls;
};

TEST(PaneLines, ValueFormats) {
  database::FILEDATATYPE f;
  f.SIZE = "1000";
  f.DATEKEY = database::PACKEDDATE(1991, 3, 5);
  EXPECT_EQ(ordinal_line(15, f), "#:15        Size:1000      Date:3/5/1991");
  // The first key, the file's own area, is left out. The five slots after it each print with one
  // blank behind them, empty or not: "X " + " " + "Y " + " " + " ".
  f.AREAKEY = {"A", "X", "", "Y", "", ""};
  EXPECT_EQ(xref_line("XRef Areas:", f), "XRef Areas:X  Y   ");
  struct Case {
    std::int16_t disk;
    std::uint8_t group;
    std::string line;
  };
  // The group takes two characters: 3 becomes 03, and 100 is cut to 10. The disk number is filled
  // up to five digits, 0 included. Of the negative numbers here -2 prints N/A, while -1 and -7
  // leave the text empty.
  for (const Case& c : std::vector<Case>{{12, 3, "Backup Disk#:03-00012"},
                                         {0, 100, "Backup Disk#:10-00000"},
                                         {-2, 3, "Backup : N/A"},
                                         {-1, 3, "Backup :"},
                                         {-7, 3, "Backup :"}}) {
    f.BACKUPDISK = c.disk;
    f.BACKUPGROUP = c.group;
    EXPECT_EQ(backup_line(f), c.line) << c.disk;
  }
  // 8 + 9 + 33 = 50 cells, the width of the pane from column 27 to column 76.
  EXPECT_EQ(pane_heading("Area Info"), std::string(8, '\xC4') + "Area Info" + std::string(33, '\xC4'));
}

// A board with area A of three files and the reference area X.
struct SelectorRig : Rig {
  // Rig's constructor has closed the board, so it is reopened for the additions and closed again
  // before run() opens the database. Area E stays without files for the empty-area steps. GAME.ZIP
  // has seven description lines and OLD.ARJ one, which lets a test see whether a long text is
  // wiped by a short one.
  SelectorRig() {
    board.reopen();
    board.add_file({.name = "GAME.ZIP", .area = "A", .xrefs = {"X"},
                    .description = {"l1", "l2", "l3", "l4", "l5", "l6", "l7"}, .uploader = "Joe Caller",
                    .downloads = 7});
    board.add_file({.name = "OLD.ARJ", .area = "A", .year = 1991, .month = 3, .day = 5, .online = 'N'});
    board.add_file({.name = "TOOL.ZIP", .area = "A", .size = 1234567});
    board.add_area("E");
    board.close();
  }
};

TEST(AreaFileSelector, TheAreaColumnThenTheFileListWithItsPane) {
  SelectorRig r;
  r.screen.push({Event::named(Key::f6)});
  // A queued snapshot is taken when its turn comes, so it shows the screen after the keys queued
  // before it. run() plays the whole queue, which is why the checks follow it and pick their
  // screen by shot number.
  r.screen.push_snapshot();
  r.screen.push({Event::named(Key::enter)});
  r.screen.push_snapshot();
  r.screen.push({Event::named(Key::down)});
  r.screen.push_snapshot();
  r.run();
  const auto& areas = r.shot(0);
  EXPECT_NE(text(areas, 1, 0, 80).find("═ DnLoad Selector ═"), std::string::npos);
  EXPECT_EQ(rows(areas, 2, 5), (Lines{" Area    Files of area A",
                                      "    ═╪══════════════════════════════════════════════════════════════════════",
                                      " A   ░                    ────────Area Info─────────────────────────────────",
                                      " E   ░                    Path: " + r.board.area_dir("A")}));
  // Just the label is compared, since the free space depends on the disk the test runs on.
  EXPECT_EQ(text(areas, 6, 27, 12), "Space Avail=");
  EXPECT_EQ(rows(areas, 7, 10), (Lines{"                                                   Area Access Level: 10", "",
                                       "                          Press Return or",
                                       "                          Click on this side for File List"}));
  EXPECT_EQ(areas.at(4, 2).attr, kHighlightRow);
  EXPECT_EQ(areas.at(5, 2).attr, kSelectorRow);
  EXPECT_EQ(areas.at(2, 2).attr, kFocusedHeading);  // the focused column's heading

  const auto& files = r.shot(1);
  // The heading of the area column falls back to the plain colour once the focus is in the files.
  EXPECT_EQ(files.at(2, 2).attr, kSelectorRow);
  // The third row is taken from the screen itself because it holds the free space; the comparison
  // there covers the list part, TOOL.ZIP in its column.
  EXPECT_EQ(rows(files, 4, 21), (Lines{
      " A   ░   GAME.ZIP      ░  ────────Area Info─────────────────────────────────",
      " E   ░   OLD.ARJ       ░  Path: " + r.board.area_dir("A"),
      "         TOOL.ZIP      ░  " + text(files, 6, 27, 50).substr(0, text(files, 6, 27, 50).find_last_not_of(' ') + 1),
      "                                                   Area Access Level: 10",
      "                          ────────File Info─────────────────────────────────",
      "                          #:1         Size:1000      Date:6/15/1994",
      "                          XRef Areas:X                       Dnloads: 7",
      "                          Backup :",
      "                           Uploaded By: Joe Caller",
      "                          ────────File Description──────────────────────────",
      "                          l1", "                          l2", "                          l3",
      "                          l4", "                          l5", "                          l6",
      "                          l7", ""}));
  EXPECT_EQ(files.at(4, 9).attr, kHighlightRow);
  EXPECT_EQ(files.at(5, 9).attr, kSelectorRow);

  const auto& second = r.shot(2);
  EXPECT_EQ(rows(second, 9, 11, 27, 50),
            (Lines{"#:2         Size:1000      Date:3/5/1991", "XRef Areas:                        Dnloads: 0",
                   "Backup :                           OffLine"}));
  // Row 15 showed l2 of GAME.ZIP before, so its blank proves that the shorter description wiped
  // the longer one.
  EXPECT_EQ(rows(second, 14, 15, 27, 50), (Lines{"A file for the board", ""}));
}

TEST(AreaFileSelector, KeysTagsClicksAndTheEmptyArea) {
  SelectorRig r;
  // The space bar tags the highlighted file and leaves the highlight where it is, hence the Down
  // between the two.
  r.screen.push({Event::named(Key::f6), Event::named(Key::enter), Event::character(' '), Event::named(Key::down),
                 Event::character(' ')});
  r.screen.push_snapshot();  // two tags
  // No name begins with Q, so the jump goes on to TOOL.ZIP, on row 6.
  r.screen.push({Event::character('q')});
  r.screen.push_snapshot();  // past every name: the last file
  // The left click moves the highlight to OLD.ARJ and keeps its tag; the right click then toggles
  // that tag off.
  r.screen.push({click(5, 12), click(5, 12, false)});
  r.screen.push_snapshot();  // the second row, its tag taken off by the right button
  r.screen.push({Event::named(Key::left), Event::named(Key::down), Event::named(Key::enter)});
  r.screen.push_snapshot();  // area E has no files
  // This Enter closes the message box. It must not open the file column, as area E has nothing to
  // put the highlight on.
  r.screen.push({Event::named(Key::enter)});
  r.screen.push_snapshot();
  // The first click moves the area highlight to A, the second lies in the file column and takes
  // the focus there. GAME.ZIP was still tagged when the area was left, so a tag on it now would
  // mean that tags outlive a change of area.
  r.screen.push({click(4, 3), click(4, 15)});
  r.screen.push_snapshot();  // back on A by a click, its files by another: no tags
  r.run();
  EXPECT_EQ(text(r.shot(0), 4, 9, 16), "►GAME.ZIP      ░");
  EXPECT_EQ(text(r.shot(0), 5, 9, 16), "►OLD.ARJ       ░");
  EXPECT_EQ(r.shot(1).at(6, 9).attr, kHighlightRow);
  EXPECT_EQ(text(r.shot(2), 5, 9, 16), " OLD.ARJ       ░");
  EXPECT_EQ(r.shot(2).at(5, 9).attr, kHighlightRow);
  EXPECT_EQ(box(r.shot(3)), "**** This File Area is Empty ****");
  EXPECT_EQ(rows(r.shot(4), 4, 5, 9, 16), (Lines{"", ""}));  // the focus stayed in the area column
  EXPECT_EQ(r.shot(4).at(5, 2).attr, kHighlightRow);
  EXPECT_EQ(text(r.shot(5), 4, 9, 16), " GAME.ZIP      ░");
  EXPECT_EQ(r.state.files.tagged, 0);
}

TEST(AreaFileSelector, LeftBackToTheAreasBlanksTheFilePaneToItsLastColumn) {
  SelectorRig r;
  r.screen.push({Event::named(Key::f6), Event::named(Key::enter)});
  r.screen.push_snapshot();
  r.screen.push({Event::named(Key::left)});
  r.screen.push_snapshot();
  r.run();
  // The pane's headings, drawn with the file list, end at column 76.
  for (int row : {8, 13}) {
    EXPECT_EQ(r.shot(0).at(row, kPaneLastColumn).ch, 0xC4) << row;
    // The 76 - 9 + 1 = 68 cells from column 9 on must be blank, so the wiping has to reach the
    // last cell of the headings. Rows 8 and 13 carry the File Info and File Description headings.
    EXPECT_EQ(text(r.shot(1), row, 9, kPaneLastColumn - 9 + 1), std::string(kPaneLastColumn - 9 + 1, ' ')) << row;
  }
}

TEST(AreaFileSelector, InsideItQuitAndAboutDoNothingAndF10ClosesIt) {
  SelectorRig r;
  // Had Alt-X quit here, the F10 and F8 queued below would find no manager to act on, and the last
  // snapshot could not show the version box.
  r.screen.push({Event::named(Key::f6), Event::alt_key('X'), Event::named(Key::f8)});
  r.screen.push_snapshot();
  r.screen.push({Event::named(Key::f10)});
  r.screen.push_snapshot();
  r.screen.push({Event::named(Key::f8)});
  r.screen.push_snapshot();
  r.run();
  EXPECT_NE(text(r.shot(0), 1, 0, 80).find("DnLoad Selector"), std::string::npos);
  // The same cells are searched as in the last snapshot, where the version box does appear, so its
  // absence here is a real result.
  EXPECT_EQ(text(r.shot(0), 10, 20, 40).find("KAVO Ver"), std::string::npos);
  EXPECT_EQ(text(r.shot(1), 1, 0, 80).find("DnLoad Selector"), std::string::npos);
  EXPECT_NE(text(r.shot(2), 10, 20, 40).find("KAVO Ver 4.1"), std::string::npos);
  EXPECT_EQ(testing_support::check_database(r.board.dir()), Lines{});
}

TEST(AreaFileSelector, AnAreaOf1600FilesShowsThemAll) {
  Rig r;
  r.board.reopen();
  // Counting from 10000 gives each name five digits, F10000 to F11599, so name order and the order
  // of adding agree and the last entry is known.
  for (int i = 0; i < 1600; ++i) r.board.add_file({.name = "F" + std::to_string(10000 + i) + ".ZIP", .area = "A"});
  r.board.close();
  r.screen.push({Event::named(Key::f6), Event::named(Key::enter), Event::named(Key::end)});
  r.screen.push_snapshot();
  r.run();
  // End puts the last entry on the bottom row of the page: the first list row 4 plus 18 is row 22.
  EXPECT_EQ(text(r.shot(0), 22, 9, 16), " F11599.ZIP    ░");
  EXPECT_EQ(text(r.shot(0), 9, 27, 12), "#:1600      ");
}

TEST(AreaFileSelector, FileCommandsStayGreyedWithoutTheirOperations) {
  SelectorRig r;
  // `operations` is left null in this rig, so F5 and Alt-F K must bring up neither the area picker
  // nor the kill question.
  r.screen.push({Event::named(Key::f6), Event::named(Key::enter), Event::named(Key::f5)});
  r.screen.push_snapshot();
  r.screen.push({Event::alt_key('F'), Event::character('k')});
  r.screen.push_snapshot();
  r.run();
  EXPECT_EQ(text(r.shot(0), 2, 30, 45).find("Area Selector"), std::string::npos);
  EXPECT_EQ(box(r.shot(1)).find("Remove"), std::string::npos);
}

TEST(AreaFileSelector, TheFileCommandsOwnStepsThenTheOperation) {
  SelectorRig r;
  RecordingOperations ops;
  r.operations = &ops;
  // All three files are tagged and the highlight ends on TOOL.ZIP, which is the file the area
  // picker names further down.
  r.screen.push({Event::named(Key::f6), Event::named(Key::enter), Event::character(' '), Event::named(Key::down),
                 Event::character(' '), Event::named(Key::down), Event::character(' ')});
  r.screen.push({Event::named(Key::f5)});
  r.screen.push_snapshot();  // the area picker
  r.screen.push({Event::named(Key::down), Event::named(Key::enter)});
  r.screen.push({Event::named(Key::f5), Event::named(Key::esc)});  // cancelled: nothing
  r.screen.push({Event::alt_key('F'), Event::character('k')});
  r.screen.push_snapshot();  // the kill question
  // Alt-N turns the first question down; the command is then given again and answered with Alt-Y,
  // so the two rounds make one call.
  r.screen.push({Event::alt_key('N'), Event::alt_key('F'), Event::character('k'), Event::alt_key('Y')});
  // Home goes back to GAME.ZIP. Its reference X is what the picker offers, and Enter takes it.
  r.screen.push({Event::named(Key::home), Event::alt_key('F'), Event::character('c')});  // GAME.ZIP is in X
  r.screen.push_snapshot();  // the remove-reference picker
  r.screen.push({Event::named(Key::enter)});
  r.screen.push({Event::named(Key::down), Event::alt_key('F'), Event::character('c')});  // OLD.ARJ: none
  r.run();
  EXPECT_EQ(text(r.shot(0), 2, 30, 45), "╔═[■]══════════ Area Selector ══════════════╗");
  EXPECT_EQ(text(r.shot(0), 4, 38, 36), "File TOOL.ZIP  1234567              ");
  EXPECT_EQ(box(r.shot(1)).substr(0, 7), "Remove ");
  EXPECT_NE(box(r.shot(1)).find("from the System"), std::string::npos);
  EXPECT_NE(text(r.shot(1), 8, 20, 40).find(" Information "), std::string::npos);
  EXPECT_NE(text(r.shot(2), 2, 30, 45).find(" Remove Reference Selector "), std::string::npos);
  // Six attempts give three calls: the cancelled picker, the refused question and OLD.ARJ without
  // references stop before the operation. The count stays at 3 because the recorder leaves the
  // tags alone.
  EXPECT_EQ(ops.calls, (Lines{"211 DN E tagged 3", "215 DN - tagged 3", "224 DN X tagged 3"}));
}

TEST(AreaFileSelector, CutFromRefListWithVanishedAreas) {
  Rig r;
  RecordingOperations ops;
  r.operations = &ops;
  r.board.reopen();
  r.board.add_file({.name = "LOST.ZIP", .area = "A", .xrefs = {"Z"}});  // Z is no area (any more)
  r.board.close();
  r.screen.push({Event::named(Key::f6), Event::named(Key::enter), Event::alt_key('F'), Event::character('c')});
  r.screen.push_snapshot();
  // Enter closes the message. The Esc after it must not bring up or confirm anything either.
  r.screen.push({Event::named(Key::enter), Event::named(Key::esc)});
  r.run();
  // The file does carry a reference, but no area Z exists, so there is nothing to pick and this
  // message comes in place of the picker.
  EXPECT_EQ(box(r.shot(0)), "First Assign in Configuration");
  EXPECT_EQ(ops.calls, Lines{});
}

TEST(AreaFileSelector, ADamagedNameIsRefusedNeverOpened) {
  // A path leading upwards, a stem of nine characters and a blank inside the name: none of them is
  // a plain DOS name of eight and three characters.
  for (const char* name : {"..\\EVIL.ZIP", "NINECHARS.ZIP", "A B.ZIP"}) {
    Rig r;
    RecordingOperations ops;
    r.operations = &ops;
    r.board.reopen();
    r.board.add_file({.name = name, .area = "A", .on_disk = false});
    r.board.close();
    r.screen.push({Event::named(Key::f6), Event::named(Key::enter), Event::alt_key('F'), Event::character('n')});
    r.screen.push_snapshot();
    r.screen.push({Event::named(Key::enter)});
    r.run();
    EXPECT_EQ(box(r.shot(0)).substr(0, 12), "Cannot find ") << name;
    // The refusal has to come before the hand-over, so the recorder must have seen nothing.
    EXPECT_EQ(ops.calls, Lines{}) << name;
  }
}

TEST(UploadSelector, EmptyRowsPanesAndPaging) {
  {
    Rig r;  // an upload keyed, but no Files.BBS in the upload directory: no list
    r.board.reopen();
    // An empty area key is what puts the file among the uploads instead of in a download area.
    r.board.add_file({.name = "KEYED.ZIP", .area = ""});
    r.board.close();
    r.screen.push({Event::named(Key::f2)});
    r.screen.push_snapshot();
    r.run();
    EXPECT_EQ(box(r.shot(0)), "Upload Directory is Empty");
  }
  Rig r;
  r.board.reopen();
  for (int i = 0; i < 25; ++i) {
    r.board.add_file({.name = "U" + std::to_string(100 + i) + ".ZIP", .area = "",
                      .description = {"u1", "u2", "u3", "u4", "u5", "u6", "u7"}, .uploader = "Sam"});
  }
  r.board.close();
  // An empty Files.BBS is enough to have the list opened; the rows come from the database. Without
  // the file the selector reports an empty directory, as in the block above.
  testing_support::write_file(r.board.upload_dir() + "/Files.BBS", "");
  r.screen.push({Event::named(Key::f2)});
  r.screen.push_snapshot();
  // Column 24 of the bottom row holds the scroll mark, and a click on it pages down.
  r.screen.push({click(21, 24)});
  r.screen.push_snapshot();
  r.run();
  const auto& first = r.shot(0);
  EXPECT_EQ(text(first, 1, 0, 80).find("UpLoad Selector") != std::string::npos, true);
  // The list starts on row 3 here, one higher than in the area selector. The pane shows six
  // description lines, so u7 is left out and row 15 has nothing beside U112.ZIP.
  EXPECT_EQ(rows(first, 3, 15), (Lines{
      "         U100.ZIP      ░  ────────File Info─────────────────────────────────",
      "         U101.ZIP      ░  #:1         Size:1000      Date:6/15/1994",
      "         U102.ZIP      ░",
      "         U103.ZIP      ░    XRef Areas:",
      "         U104.ZIP      ░   Uploaded By: Sam",
      "         U105.ZIP      ░  ────────File Description──────────────────────────",
      "         U106.ZIP      ░  u1", "         U107.ZIP      ░  u2", "         U108.ZIP      ░  u3",
      "         U109.ZIP      ░  u4", "         U110.ZIP      ░  u5", "         U111.ZIP      ░  u6",
      "         U112.ZIP      ░"}));
  // Row 21 shows entry 18 of 0 to 24, with six more below it, hence the triangle. The final page
  // then starts at entry 25 - 19 = 6.
  EXPECT_EQ(text(first, 21, 9, 16), " U118.ZIP      ▼");
  // PgDn from the first page: the final page, ending on the last upload.
  EXPECT_EQ(text(r.shot(1), 21, 9, 16), " U124.ZIP      ░");
  EXPECT_EQ(r.shot(1).at(21, 9).attr, kHighlightRow);
}

// An operation that changes a list and its cursor itself, as a reload does,
// and answers that only the focused list may have changed.
struct ListChangingOperations : FileOperations {
  CommandSet available() const override { return file_commands(); }
  OperationAnswer run(ManagerServices& app, const FileCommand&) override {
    // Works on the live state that the selectors draw from, without telling them which list was
    // touched.
    change(app.state());
    return {true};
  }
  std::function<void(ManagerState&)> change;
};

// In both cases the change comes from inside a command, after the rows were first drawn. A
// selector that kept a copy of its rows, or redrew the focused column alone, would still show the
// old ones.
TEST(Selectors, TheRowsShownAreTheListsAsTheyAreNotAsTheyWereLastWritten) {
  struct Case {
    const char* what;
    std::vector<Event> opens;
    std::function<void(ManagerState&)> change;
    int first_row, last_row, column, width;
    Lines shown;
  };
  const std::vector<Case> cases{
      {"areas replaced while the files have the focus",
       {Event::named(Key::f6), Event::named(Key::enter)},  // to area A's files
       [](ManagerState& s) {
         // Entries and cursor have to change together. The areas go from A and E down to A, and a
         // cursor still counting two could stand on a row without an entry.
         s.download_areas.entries.resize(1);
         s.download_areas.cursor.reset(1);
       },
       4, 5, 2, 5, {"A   \xE2\x96\x91", ""}},
      {"the uploads emptied", {Event::named(Key::f2)}, [](ManagerState& s) { s.uploads.clear(); }, 3, 11, 1, 78,
       {"", "", "", "", "", "", "", "                     **** The Upload File Area is Empty ****",
        "                                  Press F10"}},
  };
  for (const Case& c : cases) {
    SelectorRig r;
    // The two uploads give the F2 case a list to open and to empty; the area case does not look at
    // them.
    r.board.reopen();
    for (const char* name : {"NEW1.ZIP", "NEW2.ZIP"}) {
      r.board.add_file({.name = name, .area = "", .description = {"up"}, .uploader = "Sam"});
    }
    r.board.close();
    testing_support::write_file(r.board.upload_dir() + "/Files.BBS", "");
    ListChangingOperations ops;
    ops.change = c.change;
    r.operations = &ops;
    for (const Event& e : c.opens) r.screen.push(e);
    r.screen.push({Event::alt_key('F'), Event::character('l')});  // Lower Description Case
    r.screen.push_snapshot();
    r.run();
    // For the areas row 5 held E and must now be blank. For the uploads rows 3 to 9 must lose both
    // names and the pane, with the notice on rows 10 and 11.
    EXPECT_EQ(rows(r.shot(0), c.first_row, c.last_row, c.column, c.width), c.shown) << c.what;
  }
}

// An operation that works on a file of its own choosing (as the tagged
// files' loops do) and has the desktop redrawn before its dialog.
struct RedrawingOperations : FileOperations {
  CommandSet available() const override { return file_commands(); }
  OperationAnswer run(ManagerServices& app, const FileCommand& c) override {
    // A reference into the shared state, so the set() below changes the same object that the
    // selector's pane could write to during a redraw.
    CurrentFile& current = app.state().current;
    highlighted = current.record;
    // The last entry is TOOL.ZIP, while the selector's highlight stays on GAME.ZIP.
    chosen = c.list.entries.back().record;
    current.set(chosen, current.file, "/elsewhere");
    app.redraw_desktop();
    // Read again after the redraw. The pane has to show the highlighted file, and if drawing it
    // went through `current`, GAME.ZIP's record would be found here and the operation would go on
    // with the wrong file.
    seen = current.record;
    return {true};
  }
  std::int32_t highlighted = 0, chosen = 0, seen = 0;
};

TEST(Selectors, ARedrawLeavesTheOperationsCurrentFileAlone) {
  SelectorRig r;
  RedrawingOperations ops;
  r.operations = &ops;
  r.screen.push({Event::named(Key::f6), Event::named(Key::enter)});  // GAME.ZIP highlighted
  r.screen.push({Event::alt_key('F'), Event::character('l')});
  r.run();
  // With both on the same record the next check would pass whatever the redraw did.
  ASSERT_NE(ops.chosen, ops.highlighted);
  EXPECT_EQ(ops.seen, ops.chosen);
}

TEST(NotBackedSelector, OnlyFilesWaitingForABackup) {
  {
    Rig r;
    r.board.reopen();
    // A backup disk of -2, shown as N/A in the panes, means that the file is not waiting for a
    // backup, so even as the sole file it leaves the list empty.
    r.board.add_file({.name = "NR.ZIP", .area = "A", .backup_disk = -2});
    r.board.close();
    r.screen.push({Event::alt_key('P'), Event::character('n')});
    r.screen.push_snapshot();
    r.run();
    EXPECT_EQ(box(r.shot(0)), "There are no files in Not Backed Condition");
  }
  Rig r;
  r.board.reopen();
  // The three files cover the cases: one on a real disk, one marked -2, and one with neither,
  // which alone belongs in the list.
  const std::int16_t disk = r.board.add_backup_disk(1, 1000000);
  r.board.add_file({.name = "BACKED.ZIP", .area = "A", .backup_disk = disk});
  r.board.add_file({.name = "NR.ZIP", .area = "A", .backup_disk = -2});
  r.board.add_file({.name = "WAIT.ZIP", .area = "A", .uploader = "Ann", .downloads = 3});
  r.board.close();
  r.screen.push({Event::alt_key('P'), Event::character('n')});
  r.screen.push_snapshot();
  r.run();
  // WAIT.ZIP is the third file added and still shows #:1, so the number is the place in this list
  // and not the record.
  EXPECT_EQ(rows(r.shot(0), 3, 9), (Lines{"                          ────────File Info─────────────────────────────────",
                                          "        WAIT.ZIP      ░   #:1         Size:1000      Date:6/15/1994",
                                          "                          File Area:A                        Dnloads: 3",
                                          "                           Uploaded By: Ann", "",
                                          "                          ────────File Description──────────────────────────",
                                          "                          A file for the board"}));
  // A second file, had one slipped through, would stand on row 5.
  EXPECT_EQ(text(r.shot(0), 5, 9, 15), "               ");
}

TEST(BackupDiskViewer, ThePromptRefusesAndTheViewerShowsTheDisk) {
  Rig r;
  r.board.reopen();
  r.board.add_area("G", 10, 3);
  const std::int16_t disk = r.board.add_backup_disk(3, 123456);
  r.board.add_file({.name = "ON.ZIP", .area = "G", .uploader = "Bo", .backup_disk = disk});
  r.board.close();
  // Home and eight Dels clear the eight characters that the field may still hold from the prompt
  // before. The snapshot catches what the first Enter brings up, and the last Enter closes the
  // message box so that the next round starts from the menu.
  const auto prompt = [&](const std::string& number) {
    r.screen.push({Event::alt_key('L'), Event::character('b'), Event::named(Key::home)});
    for (int i = 0; i < 8; ++i) r.screen.push(Event::named(Key::del));
    for (char c : number) r.screen.push(Event::character(c));
    r.screen.push({Event::named(Key::enter)});
    r.screen.push_snapshot();
    r.screen.push({Event::named(Key::enter)});
  };
  // In turn: the hyphen one place early, a group with no disk, disk number 0, a number beyond the
  // group's one disk, and a wrong character for the hyphen.
  for (const char* bad : {"3-000001", "05-00001", "03-00000", "03-00002", "03x00001"}) prompt(bad);
  // Esc does not skip the check: the text left from the round before is judged again, which is why
  // 03x00001 stands twice in the list of expected messages.
  r.screen.push({Event::alt_key('L'), Event::character('b'), Event::named(Key::esc)});
  r.screen.push_snapshot();
  r.screen.push({Event::named(Key::enter)});
  prompt("03-00001");
  r.run();
  const Lines bad = {"3-000001", "05-00001", "03-00000", "03-00002", "03x00001", "03x00001"};
  for (std::size_t i = 0; i < bad.size(); ++i) {
    EXPECT_EQ(box(r.shot(i)), bad[i] + " Disk Serial Number out of range") << i;  // cancel: the text as it stood
  }
  // Shots 0 to 5 are the five refusals and the cancelled prompt, so the accepted number gives shot
  // 6.
  const auto& viewer = r.shot(6);
  EXPECT_NE(text(viewer, 1, 0, 80).find(" BackUp Disk Contents "), std::string::npos);
  // The free space is filled up to seven digits, 123456 becoming 0123456, and the disk is named by
  // group and number in the same form as it was typed.
  EXPECT_EQ(rows(viewer, 4, 9), (Lines{"        ON.ZIP        ░   ────────Disk Info─────────────────────────────────",
                                       "                          Disk: KAVO_03-00001          File Count:1",
                                       "                          Disk Space Avail: 0123456", "",
                                       "                          ────────File Info─────────────────────────────────",
                                       "                          #:1         Size:1000      Date:6/15/1994"}));
  EXPECT_EQ(rows(viewer, 12, 12), Lines{"                           Uploaded By: Bo"});
  // The pane and the empty rows in the dialog's first entry, the highlight in its second.
  EXPECT_EQ(viewer.at(5, 27).attr, viewer.at(5, 9).attr);
  EXPECT_NE(viewer.at(4, 9).attr, viewer.at(5, 9).attr);
}

}  // namespace
}  // namespace manager
