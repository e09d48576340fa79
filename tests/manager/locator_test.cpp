// The locator's filename and keyword searches on the headless screen: the
// hits in order, Next, "End of Search", and the positions kept between
// windows.

#include <gtest/gtest.h>

#include "tests/manager/manager_rig.h"

namespace manager {
namespace {

using platform::term::Event;
using platform::term::Key;
using Lines = std::vector<std::string>;

// A board whose descriptions the keyword search reads in this order.
struct LocatorRig : Rig {
  LocatorRig() {
    board.reopen();
    board.add_file({.name = "PKZIP.EXE", .area = "A", .description = {"High speed MODEM driver"}});
    board.add_file({.name = "UPMODEM.ZIP", .area = "", .description = {"a modem upload"}});
    board.add_file({.name = "SPLIT.ZIP", .area = "A", .description = {"High speed MO", "DEM driver"}});
    board.add_file({.name = "PKUNZIP.EXE", .area = "A", .description = {"modem line one", "modem line two"}});
    board.add_file({.name = "OTHER.ZIP", .area = "A", .description = {"nothing here"}});
    board.close();
  }
  // Opens the search (`kind` 'f' or 'k'), types `text`, presses Start, then
  // Next `nexts` times, a snapshot after each step.
  void search(char kind, const std::string& typed, int nexts, bool start = true) {
    screen.push({Event::alt_key('L'), Event::character(kind)});
    for (char c : typed) screen.push(Event::character(c));
    if (start) {
      screen.push({Event::named(Key::enter)});
      screen.push_snapshot();
    }
    for (int i = 0; i < nexts; ++i) {
      screen.push({Event::alt_key('N')});
      screen.push_snapshot();
    }
    screen.push({Event::named(Key::esc)});
  }
  // What each snapshot showed: the hit's name, and "End" when the search ended.
  Lines seen() const {
    Lines out;
    for (const auto& shot : screen.snapshots()) {
      std::string name = text(shot, 11, 5, 12);
      name.erase(name.find_last_not_of(' ') + 1);
      const bool end = text(shot, 7, 40, 13) == "End of Search";
      const bool shown = text(shot, 7, 5, 8) == "────────";
      out.push_back((shown ? name : std::string("-")) + (end ? " End" : ""));
    }
    return out;
  }
};

TEST(Locator, KeywordSearchInDescriptionOrder) {
  LocatorRig r;
  r.search('k', "modem", 3);
  r.run();
  // The upload is no hit; the split word is in no one line; two lines of a
  // file are one hit; the last step ends the search.
  EXPECT_EQ(r.seen(), (Lines{"PKZIP.EXE", "PKUNZIP.EXE", "- End", "PKZIP.EXE"}));
  const auto& hit = r.shot(0);
  EXPECT_EQ(text(hit, 7, 5, 17), "────────Area Info");
  EXPECT_EQ(text(hit, 8, 5, 8), "Path: " + r.board.area_dir("A").substr(0, 2));
  EXPECT_EQ(text(hit, 9, 30, 21), "Area Access Level: 10");
  EXPECT_EQ(text(hit, 12, 5, 34), "Size:1000      Date:6/15/1994     ");
  EXPECT_EQ(text(hit, 17, 5, 23), "High speed MODEM driver");
}

TEST(Locator, KeywordPositionOutlivesTheWindowUntilTheTextChanges) {
  LocatorRig r;
  r.search('k', "modem", 0);
  r.search('k', "modem", 1, false);  // Next in a new window goes on
  r.search('k', "speed", 1, false);  // another text starts over
  r.search('k', "", 0);              // an empty text is in no line
  r.run();
  EXPECT_EQ(r.seen(), (Lines{"PKZIP.EXE", "PKUNZIP.EXE", "PKZIP.EXE", "- End"}));
}

TEST(Locator, FilenameSearch) {
  LocatorRig r;
  r.search('f', "PK*", 0);           // Start: the asterisk compared as it stands
  r.search('f', "PK*", 2, false);    // Next after opening: every name from PK
  r.search('f', "pkzip.exe", 1);     // Start keeps the dot
  r.search('f', "", 4);              // every file of the area in turn
  r.run();
  // A hit on an area's last match comes with "End of Search"; Next then
  // begins anew.
  EXPECT_EQ(r.seen(), (Lines{"- End", "PKUNZIP.EXE", "PKZIP.EXE End", "PKZIP.EXE End", "PKZIP.EXE End", "OTHER.ZIP",
                             "PKUNZIP.EXE", "PKZIP.EXE", "SPLIT.ZIP End", "OTHER.ZIP"}))
      << testing::PrintToString(r.seen());
}

// A text longer than a base name finds nothing at Start; Next then begins
// anew with its first 8 characters, all of them: only names with those 8.
TEST(Locator, NextAfterTheWrapWithALongTextTakesItsFirstEightCharacters) {
  LocatorRig r;
  r.board.reopen();
  for (const char* name : {"ABCDEFG.ZIP", "ABCDEFGH.ZIP", "ABCDEFGX.ZIP"}) r.board.add_file({.name = name, .area = "A"});
  r.board.close();
  r.search('f', "ABCDEFGHIJ", 3);
  r.run();
  const Lines seen = r.seen();
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0], "- End");
  for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_EQ(seen[i].substr(0, 12), "ABCDEFGH.ZIP") << i;
}

}  // namespace
}  // namespace manager
