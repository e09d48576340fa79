// The searches on a small board, written to a recorder that answers the
// page prompts.

#include "doors/searches.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "database/dateunit.h"
#include "database/utilpak.h"
#include "database/key_edits.h"
#include "storage/change_window.h"
#include "storage/data_file.h"
#include "tests/support/board.h"

namespace doors {
namespace {

namespace db = database;
using testing_support::Board;

class Recorder final : public SearchOutput {
 public:
  void write(int, std::string_view text) override { current += text; }
  void new_line() override {
    lines.push_back(current);
    current.clear();
  }
  bool ASKUSER() override {
    if (at_page) at_page();
    pages.push_back(lines.size());
    if (answers.empty()) return false;
    const bool quit = answers.front();
    answers.pop_front();
    return quit;
  }
  bool ASKPRESS() override {
    ++end_prompts;
    return false;
  }
  bool stopping() const override { return false; }
  bool wait_for_writer(bool first) override {
    waits += first ? 1 : 0;
    return wait_allowed-- > 0;
  }

  std::vector<std::string> lines;
  std::string current;
  std::vector<std::size_t> pages;  // lines written when each page prompt came
  std::deque<bool> answers;        // Q or not, prompt by prompt
  int end_prompts = 0;
  std::function<void()> at_page;  // what happens while the caller reads a page
  int waits = 0;          // waits for a writer begun
  int wait_allowed = 0;   // slices a wait may take before it gives up
};

std::string entry_s(const std::string& name, const std::string& size_or_offline, const std::string& desc) {
  return db::PADL(name, 13) + "  " + size_or_offline + db::PADR(desc, 50);
}

class SearchBoard : public ::testing::Test {
 protected:
  SearchBoard() {
    board.add_area("A1", 10);
    board.add_area("A2", 10);
    board.add_area("HI", 100);
    board.add_file({.name = "FOO.ZIP", .area = "A1", .description = {"Foo for you"}});
    board.add_file({.name = "FOO.ARJ", .area = "A1", .online = 'N', .on_disk = false});
    board.add_file({.name = "FOOBAR.ZIP", .area = "A1", .year = 1994, .month = 3, .day = 1,
                    .description = {"The bar of foo", "a second LINE"}});
    board.add_file({.name = "BAR.ZIP", .area = "A1", .description = {"Not this one"}});
    board.add_file({.name = "FOOD.ZIP", .area = "A2", .year = 1994, .month = 2, .day = 27});
    board.add_file({.name = "FOOL.ZIP", .area = "HI", .description = {"For the high level only"}});
    board.add_file({.name = "FOOUP.ZIP", .description = {"An upload: no area"}});
    board.close();
    board.reopen();
  }
  Searches& searches(std::int32_t level) {
    db::LOADDIRLIST(areas, board.db().areas, board.dir(), db::AreaLoad::doors(level));
    search.emplace(out, board.db(), areas, board.dir());
    search->LIN = 3;
    return *search;
  }

  Board board;
  db::AreaTable areas;
  Recorder out;
  std::optional<Searches> search;
};

TEST_F(SearchBoard, ANameSearchListsOnLineThenOffLineUnderOneHeaderPerArea) {
  for (const char* typed : {"FOO.ZIP", "foo*", "FOO"}) {
    SCOPED_TRACE(typed);
    out = Recorder{};
    searches(50).FINDFILE(typed);
    const std::vector<std::string> want = {
        "A1  Files of area A1",
        entry_s("FOO.ZIP", "   1000 ", "Foo for you"),
        entry_s("FOOBAR.ZIP", "   1000 ", "The bar of foo"),
        std::string(24, ' ') + db::PADR("a second LINE", 50),
        entry_s("FOO.ARJ", "OffLine ", "A file for the board"),
        "A2  Files of area A2",  // FOOD.ZIP, the last key of its area's index
        entry_s("FOOD.ZIP", "   1000 ", "A file for the board"),
    };
    EXPECT_EQ(out.lines, want);  // never FOOL.ZIP of the level-100 area, nor the upload
    EXPECT_EQ(out.end_prompts, 1);
  }
}

// While a writer's window is open a search waits; given up, it lists
// nothing and says nothing was found, and the caller may read why. Once
// the writer rests, the same search finds its files.
TEST_F(SearchBoard, ASearchWaitsForAnOpenWindowAndGivesUpAtItsBound) {
  storage::change_window::Writer writer(board.path(std::string(db::kFileDat)));
  storage::INDEXFILE scratch;  // a modified page in the cache: no rest until it closes
  storage::MAKEINDEX(scratch, board.path("SCRATCH.IDX"), 12, false);
  std::string key = "KEY";
  storage::ADDKEY(scratch, 1, key);
  storage::DATAFILE records;  // and a write, which opens the window
  storage::MAKEFILE(records, board.path("SCRATCH.DAT"), 20);
  ASSERT_TRUE(storage::change_window::window_open());
  const std::vector<std::function<void(Searches&)>> runs = {
      [](Searches& s) { s.FINDFILE("FOO"); },
      [](Searches& s) { s.NEWFILES(db::PACKEDDATE(1994, 1, 1)); },
      [](Searches& s) { s.WORDSEARCH("foo"); },
  };
  for (const auto& run : runs) {
    out = Recorder{};
    out.wait_allowed = 3;
    run(searches(50));
    EXPECT_EQ(out.waits, 1);
    EXPECT_EQ(out.lines, std::vector<std::string>{});
    EXPECT_EQ(out.end_prompts, 1);
  }
  storage::CLOSEFILE(records);
  storage::CLOSEINDEX(scratch);  // a rest
  out = Recorder{};
  searches(50).FINDFILE("FOO");
  EXPECT_EQ(out.waits, 0);
  EXPECT_EQ(out.lines.size(), 7u);
}

// A writer's change while the caller reads a page: the search answers from
// the state it planned its files in, each file once, in order, whatever the
// change did to the tree meanwhile; a file added later is not among them.
TEST(SearchBatches, AChangeWhileTheCallerReadsLeavesTheAnswerOfOneState) {
  Board board;
  board.add_area("A1", 10);
  for (int i = 0; i < 45; ++i) board.add_file({.name = "MA" + std::to_string(100 + i) + ".ZIP", .area = "A1"});
  board.close();
  board.reopen();
  db::AreaTable areas;
  db::LOADDIRLIST(areas, board.db().areas, board.dir(), db::AreaLoad::doors(50));
  Recorder out;
  bool changed = false;
  out.at_page = [&] {
    if (changed) return;
    changed = true;
    // One file before the position, one after, one key gone that was not
    // yet listed, and enough others to split pages.
    board.add_file({.name = "MA000.ZIP", .area = "A1"});
    board.add_file({.name = "MA999.ZIP", .area = "A1"});
    for (int i = 0; i < 200; ++i) board.add_file({.name = "N" + std::to_string(1000 + i) + ".ZIP", .area = "A1"});
    std::string gone = "MA140.ZIP";
    db::delete_one_key(board.dir(), db::area_index_name("A1"), db::IndexKind::area_files, gone, 41);
  };
  Searches s(out, board.db(), areas, board.dir());
  s.FINDFILE("MA");
  ASSERT_TRUE(changed);
  std::vector<std::string> listed;
  for (const std::string& line : out.lines) {
    if (line.size() > 13 && line[0] == ' ') listed.push_back(db::TRIMR(line.substr(0, 13)));
  }
  for (std::string& l : listed) l = l.substr(l.find_first_not_of(' '));
  std::vector<std::string> want;
  for (int i = 0; i < 45; ++i) want.push_back("MA" + std::to_string(100 + i) + ".ZIP");
  EXPECT_EQ(listed, want);
}

TEST_F(SearchBoard, NamesTooShortAndNamesNotThere) {
  for (const char* typed : {"F.ZIP", "F*", "QQQ"}) {
    out = Recorder{};
    searches(50).FINDFILE(typed);
    EXPECT_EQ(out.lines, std::vector<std::string>{"File not Found"}) << typed;
  }
  out = Recorder{};
  searches(100).FINDFILE("FOOL");
  EXPECT_EQ(out.lines.size(), 2u);  // a caller of level 100 sees the area
}

TEST_F(SearchBoard, NewFilesFromADateInDateOrder) {
  searches(50).NEWFILES(db::PACKEDDATE(1994, 2, 28));
  ASSERT_EQ(out.lines.size(), 5u);
  EXPECT_EQ(out.lines[0], "A1 " + entry_s("FOOBAR.ZIP", "   1000 ", "The bar of foo"));
  EXPECT_EQ(out.lines[1], std::string(27, ' ') + db::PADR("a second LINE", 50));
  EXPECT_EQ(out.lines[2].substr(0, 19), "A1       FOO.ZIP   ");
  out = Recorder{};
  searches(50).NEWFILES(db::PACKEDDATE(1995, 1, 1));
  EXPECT_EQ(out.lines, std::vector<std::string>{"No Files Found"});
}

TEST_F(SearchBoard, AKeywordIsFoundWithinOneLineAndEachFileListedOnce) {
  searches(50).WORDSEARCH("foo");
  ASSERT_EQ(out.lines.size(), 3u);  // FOO.ZIP, then FOOBAR.ZIP with its two lines
  EXPECT_EQ(out.lines[0], "A1 " + entry_s("FOO.ZIP", "   1000 ", "Foo for you"));
  EXPECT_EQ(out.lines[1].substr(0, 17), "A1    FOOBAR.ZIP ");
  out = Recorder{};
  searches(50).WORDSEARCH("FOO A SECOND");  // spans two lines: not found
  EXPECT_EQ(out.lines, std::vector<std::string>{"No Files Found"});
}

// A name is searched by at most 8 characters of its base, and by all of
// them: a typed 8-character base lists only names that begin with all 8.
TEST(SearchNames, EightCharactersOfTheBaseAreMatchedAndNoMore) {
  Board board;
  board.add_area("A1", 10);
  for (const char* name : {"ABCDEFG.ZIP", "ABCDEFGH.ZIP", "ABCDEFGX.ZIP"}) board.add_file({.name = name, .area = "A1"});
  board.close();
  board.reopen();
  db::AreaTable areas;
  db::LOADDIRLIST(areas, board.db().areas, board.dir(), db::AreaLoad::doors(50));
  const struct Case {
    const char* typed;
    std::vector<std::string> names;
  } cases[] = {
      {"ABCDEFGH", {"ABCDEFGH.ZIP"}},
      {"abcdefgh.zip", {"ABCDEFGH.ZIP"}},
      {"ABCDEFGHIJ", {"ABCDEFGH.ZIP"}},  // a longer base is cut to 8
      {"ABCDEFGX*", {"ABCDEFGX.ZIP"}},
      {"ABCDEFG", {"ABCDEFG.ZIP", "ABCDEFGH.ZIP", "ABCDEFGX.ZIP"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Recorder out;
    Searches search(out, board.db(), areas, board.dir());
    search.LIN = 3;
    search.FINDFILE(c.typed);
    std::vector<std::string> names;
    for (const std::string& line : out.lines) {
      const std::string name = db::TRIML(line.substr(0, 13));
      if (name.starts_with("ABC")) names.push_back(name);
    }
    EXPECT_EQ(names, c.names);
  }
}

// The keyword search reads KAVODesc.DAT in runs of records: a match in the
// last record of a run and in the last record of the file is found.
TEST(SearchWords, AMatchInTheLastRecordOfARunAndOfTheFileIsFound) {
  Board board;
  board.add_area("A1", 10);
  // Records 1 to 2047, then 2048 (the last of the first run of 2048), then
  // 2049 (the first of the next run and the last of the file).
  board.add_file({.name = "FILLER.ZIP", .area = "A1", .description = std::vector<std::string>(2047, "filler")});
  board.add_file({.name = "RUNEND.ZIP", .area = "A1", .description = {"the needle at a run's end"}});
  board.add_file({.name = "FILEEND.ZIP", .area = "A1", .description = {"a NEEDLE last of all"}});
  board.close();
  board.reopen();
  ASSERT_EQ(storage::FILELEN(board.db().descs), 2050);
  db::AreaTable areas;
  db::LOADDIRLIST(areas, board.db().areas, board.dir(), db::AreaLoad::doors(50));
  Recorder out;
  Searches search(out, board.db(), areas, board.dir());
  search.LIN = 3;
  search.WORDSEARCH("needle");
  std::vector<std::string> names;
  for (const std::string& line : out.lines) {
    if (line.starts_with("A1 ")) names.push_back(db::TRIML(line.substr(3, 13)));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"RUNEND.ZIP", "FILEEND.ZIP"}));
}

TEST(SearchPaging, FortyLinesPageAfterSeventeenThenTwentyAndQStops) {
  Board board;
  board.add_area("A1", 10);
  std::vector<std::string> forty;
  for (int i = 1; i <= 40; ++i) forty.push_back("Line " + std::to_string(i));
  board.add_file({.name = "LONG.ZIP", .area = "A1", .description = forty});
  board.close();
  board.reopen();
  db::AreaTable areas;
  db::LOADDIRLIST(areas, board.db().areas, board.dir(), db::AreaLoad::doors(10));
  Recorder out;
  Searches s(out, board.db(), areas, board.dir());
  s.LIN = 3;
  s.WORDSEARCH("LINE 1");
  EXPECT_EQ(out.pages, (std::vector<std::size_t>{17, 37}));
  EXPECT_EQ(out.lines.size(), 40u);
  EXPECT_EQ(out.end_prompts, 1);

  out = Recorder{};
  out.answers = {false, true};
  s.LIN = 3;
  s.WORDSEARCH("LINE 1");
  EXPECT_EQ(out.lines.size(), 37u);
  EXPECT_EQ(out.end_prompts, 0);  // Q: the menu comes back without the end prompt
  EXPECT_TRUE(s.DONE);
}

}  // namespace
}  // namespace doors
