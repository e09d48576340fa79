// The area configuration dialog on the headless screen: each save and
// delete with its message, the records, keys and files after it, and a
// board left byte for byte as it was after every refusal.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "database/record_io.h"
#include "manager/list_colours.h"
#include "tests/manager/manager_rig.h"
#include "tests/support/db_checker.h"
#include "tests/support/storage_support.h"

namespace manager {
namespace {

namespace stdfs = std::filesystem;
using platform::term::Event;
using platform::term::Key;
using Lines = std::vector<std::string>;

// Every file under `root` with its bytes.
std::map<std::string, std::string> tree(const std::string& root) {
  // The map is keyed by path, so comparing two of them shows a file that was added, removed or
  // changed. Directories are skipped: an empty one that appears or goes makes no difference here.
  std::map<std::string, std::string> out;
  for (const auto& e : stdfs::recursive_directory_iterator(root)) {
    if (e.is_regular_file()) out[e.path().string()] = testing_support::read_file(e.path().string());
  }
  return out;
}


// The five fields typed over whatever they held, from the focused line on.
std::vector<Event> fill(const Lines& fields) {
  // Typing starts in whichever line has the focus, and a Tab goes between two values but not after
  // the last. A list shorter than the dialog, such as {"Q"}, therefore leaves the other lines as
  // they were.
  std::vector<Event> keys;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) keys.push_back(Event::named(Key::tab));
    keys.push_back(Event::named(Key::home));
    // Home and 45 deletes empty a line of up to 45 characters; without them the new text would mix
    // with what a pick had put there.
    for (int n = 0; n < 45; ++n) keys.push_back(Event::named(Key::del));
    for (char c : fields[i]) keys.push_back(Event::character(c));
  }
  return keys;
}

// `a` is taken by value, so the caller's list is left alone and calls can be nested to build one
// sequence.
std::vector<Event> join(std::vector<Event> a, const std::vector<Event>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const Event kKeyLine = Event::click(true, 4, 46);  // focuses the key's input line
const Event kSave = Event::alt_key('S');
const Event kPick = Event::alt_key('P');
const Event kRefAdd = Event::alt_key('R');
const Event kDelete = Event::click(true, 20, 60);

// `keys` is a function because the paths it types belong to the rig of that case. A null `check`
// asks for an unchanged board instead of a look at the records.
struct AreaCase {
  std::string name;
  std::function<std::vector<Event>(Rig&)> keys;  // after the dialog opened
  std::string message;                           // of the box the last key brought; empty: none
  std::function<void(Rig&)> check;               // records and files after it; none: a refusal
};

// Finds the record through the index and not by a scan of the data file, so a wrong reference in
// the index would show too. A key that is not there gives a default record, whose empty AREAKEY
// the callers test for, and leaves *record untouched.
database::AREADATATYPE area_of(testing_support::Board& b, const std::string& key, std::int32_t* record = nullptr) {
  database::AREADATATYPE a;
  b.reopen();
  for (const auto& item : testing_support::check_index_file(b.path("KAVOArea.IDX"), 2, false).items) {
    if (item.key != key) continue;
    database::get_record(b.db().areas, item.data_ref, a);
    if (record) *record = item.data_ref;
  }
  b.close();
  return a;
}

TEST(AreaConfig, EachSaveAndDeleteWithItsMessageAndFiles) {
  const std::vector<AreaCase> cases = {
      {"a new area, its key upper-cased",
       [](Rig& r) {
         stdfs::create_directory(r.board.area_dir("B"));
         return join(fill({"b", "20", "Games", r.board.area_dir("B") + "/", "7"}), {kSave});
       },
       "",
       [](Rig& r) {
         const database::AREADATATYPE a = area_of(r.board, "B");
         EXPECT_EQ(a.LEVEL, 20);
         EXPECT_EQ(a.DESCR, "Games");
         // The path was typed with a slash at its end and is stored without one.
         EXPECT_EQ(a.PATH, r.board.area_dir("B"));
         EXPECT_EQ(a.BKGRP, 7);
         EXPECT_TRUE(stdfs::exists(r.board.path("KAVOFLB.IDX")));
         // The group has two digits in the file names, 7 becoming 07, and the save makes both the
         // catalogue and its index.
         EXPECT_TRUE(stdfs::exists(r.board.path("KAVOBk07.DAT")));
         EXPECT_TRUE(stdfs::exists(r.board.path("KAVOBk07.IDX")));
         EXPECT_EQ(testing_support::read_file(r.board.area_dir("B") + "/Files.BBS"), "");
       }},
      {"a dash in the key", [](Rig& r) { return join(fill({"A-", "0", "", r.board.area_dir("A"), "01"}), {kSave}); },
       "Bad Area key", nullptr},
      {"an empty key", [](Rig& r) { return join(fill({"", "0", "", r.board.area_dir("A"), "01"}), {kSave}); },
       "Bad Area key", nullptr},
      {"a missing directory", [](Rig& r) { return join(fill({"C", "0", "", r.board.bbs_dir() + "/NONE", "01"}), {kSave}); },
       "", nullptr},
      {"a key in use", [](Rig& r) { return join(fill({"A", "0", "", r.board.area_dir("A"), "01"}), {kSave}); },
       "Duplicate KeyCode entered", nullptr},
      {"the upload directory",
       [](Rig& r) { return join(fill({"U", "0", "", r.board.upload_dir(), "01"}), {kSave}); },
       "Area Path can not be the KAVO or Upload Directory", nullptr},
      {"the key of an area with files", [](Rig&) { return join(join({kPick}, fill({"Q"})), {kSave}); },
       "Can`t change a Key or Path to a area that has files.", nullptr},
      {"the path of an area with files",
       [](Rig& r) {
         // The new path has to exist, or the save could be refused for a missing directory and not
         // for the files in the area.
         stdfs::create_directory(r.board.area_dir("B"));
         return join({kPick, Event::named(Key::tab), Event::named(Key::tab), Event::named(Key::tab)},
                     join(fill({r.board.area_dir("B")}), {kSave}));
       },
       "Can`t change a Key or Path to a area that has files.", nullptr},
      {"the description of an area with files",
       [](Rig&) {
         return join({kPick, Event::named(Key::tab), Event::named(Key::tab)}, join(fill({"New words"}), {kSave}));
       },
       "",
       [](Rig& r) {
         EXPECT_EQ(area_of(r.board, "A").DESCR, "New words");
         EXPECT_EQ(area_of(r.board, "A").PATH.size(), r.board.area_dir("A").size());
       }},
      {"the key of an empty area",
       [](Rig&) { return join(join({kPick, Event::named(Key::down)}, fill({"F"})), {kSave}); }, "",
       [](Rig& r) {
         // Stays 0 if F is not in the index, which the check for 3 would catch.
         std::int32_t record = 0;
         area_of(r.board, "F", &record);
         EXPECT_EQ(record, 3);  // E's record (after A and X), kept
         // The area's file index has the key in its name, so the change from E to F must leave the
         // new name and not the old one.
         EXPECT_TRUE(stdfs::exists(r.board.path("KAVOFLF.IDX")));
         EXPECT_FALSE(stdfs::exists(r.board.path("KAVOFLE.IDX")));
         EXPECT_EQ(area_of(r.board, "E").AREAKEY, "");
       }},
      {"groups 0 and x become 1",
       [](Rig& r) {
         stdfs::create_directory(r.board.area_dir("B"));
         stdfs::create_directory(r.board.area_dir("C"));
         // Two areas are saved in one visit. The click on the key line is needed before the
         // second, because fill types from the focused line on and the first fill ended on the
         // group.
         return join(join(fill({"B", "0", "", r.board.area_dir("B"), "0"}), {kSave, Event::alt_key('A'), kKeyLine}),
                     join(fill({"C", "0", "", r.board.area_dir("C"), "x"}), {kSave}));
       },
       "",
       [](Rig& r) {
         EXPECT_EQ(area_of(r.board, "B").BKGRP, 1);
         EXPECT_EQ(area_of(r.board, "C").BKGRP, 1);
         EXPECT_TRUE(stdfs::exists(r.board.path("KAVOBk01.DAT")));
         EXPECT_TRUE(stdfs::exists(r.board.path("KAVOBk01.IDX")));
       }},
      {"a cross-reference area", [](Rig&) { return join({kRefAdd}, join(fill({"R", "5", "Refs"}), {kSave})); }, "",
       [](Rig& r) {
         // Only key, level and description were typed: path and group come from the dialog, and
         // group 0 gets no catalogue file.
         const database::AREADATATYPE a = area_of(r.board, "R");
         EXPECT_EQ(a.PATH, "N/A (XRef Area)");
         EXPECT_EQ(a.BKGRP, 0);
         EXPECT_FALSE(stdfs::exists(r.board.path("KAVOBk00.DAT")));
       }},
      {"delete of an area with files", [](Rig&) { return std::vector<Event>{kPick, kDelete}; }, "Area is not Empty",
       nullptr},
      {"delete of an unknown key", [](Rig&) { return join(fill({"zz"}), {kDelete}); }, "Area not Found", nullptr},
      {"delete of an empty area", [](Rig&) { return std::vector<Event>{kPick, Event::named(Key::down), kDelete}; }, "",
       [](Rig& r) {
         EXPECT_EQ(area_of(r.board, "E").AREAKEY, "");
         EXPECT_FALSE(stdfs::exists(r.board.path("KAVOFLE.IDX")));
       }},
  };
  for (const AreaCase& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    r.board.reopen();
    // One file makes A the area with files, while E is added without any.
    r.board.add_file({.name = "GAME.ZIP", .area = "A"});
    r.board.add_area("E");
    r.board.close();
    std::vector<Event> keys = c.keys(r);
    // Taken after the keys were built, since some of those functions create directories, and one
    // level above the database directory so that what lies beside it is compared too.
    const auto before = tree(r.board.dir() + "/..");
    r.screen.push({Event::alt_key('C'), Event::character('f')});
    for (const Event& e : keys) r.screen.push(e);
    // The snapshot must come before Enter, which closes the message box.
    r.screen.push_snapshot();
    r.screen.push({Event::named(Key::enter)});
    r.run();
    if (!c.message.empty()) {
      EXPECT_EQ(box(r.shot(0)), c.message);
    }
    // The table gives no message for this case, so the box is checked by its first ten characters
    // alone.
    if (c.name == "a missing directory") {
      EXPECT_EQ(box(r.shot(0)).substr(0, 10), "Directory ");
    }
    EXPECT_EQ(testing_support::check_database(r.board.dir()), Lines{});
    if (c.check) {
      c.check(r);
    } else {
      // Compared inside EXPECT_TRUE, a failure does not print the bytes of every file.
      EXPECT_TRUE(tree(r.board.dir() + "/..") == before);
    }
  }
}

// Three snapshots are taken: the dialog as opened, after Alt-P, and after one step down the list.
// The rows are compared cell by cell, so a field that moves by one column fails.
TEST(AreaConfig, TheDialogAndItsList) {
  Rig r;
  r.screen.push({Event::alt_key('C'), Event::character('f')});
  r.screen.push_snapshot();
  r.screen.push({kPick});
  r.screen.push_snapshot();
  r.screen.push({Event::named(Key::down)});
  r.screen.push_snapshot();
  r.run();
  const auto& open = r.shot(0);
  EXPECT_NE(text(open, 2, 20, 55).find(" Areas Config "), std::string::npos);
  EXPECT_EQ(text(open, 3, 21, 36), " A   ░                              ");
  EXPECT_EQ(text(open, 4, 21, 36), " X   ░     Area Key                 ");
  EXPECT_EQ(text(open, 6, 21, 36), "       Access Level      0          ");
  EXPECT_EQ(text(open, 12, 21, 36), "           BackUp Group 00 to 99  01");
  EXPECT_EQ(open.at(3, 22).attr, kHighlightRow);
  EXPECT_EQ(open.at(4, 22).attr, kPickRow);
  const auto& picked = r.shot(1);
  // The key's value stands at column 46, 25 cells after column 21, which is where kKeyLine clicks.
  EXPECT_EQ(text(picked, 4, 21, 30), " X   ░     Area Key      A    ");
  EXPECT_EQ(text(picked, 8, 46, 16), "Files of area A ");
  const auto& moved = r.shot(2);
  EXPECT_EQ(moved.at(4, 22).attr, kHighlightRow);
  EXPECT_EQ(text(moved, 10, 46, 16), "N/A (XRef Area) ");
  EXPECT_EQ(text(moved, 12, 55, 2), "00");
}

// A and X plus 199 more make 201. The add is then refused, but a change to an area that exists
// must still be saved.
TEST(AreaConfig, TheLimitOf201AreasStopsOnlyAnAdd) {
  Rig r;  // A and X
  r.board.reopen();
  // i runs from 0 to 198 and gives the keys B0 to U8: 198 / 10 is 19, and 'B' + 19 is 'U'. All
  // differ from each other and from A and X, so no add meets a duplicate.
  for (int i = 0; i < 199; ++i) r.board.add_xref_area(std::string{static_cast<char>('B' + i / 10), static_cast<char>('0' + i % 10)});
  r.board.close();
  r.screen.push({Event::alt_key('C'), Event::character('f')});
  for (const Event& e : join(fill({"ZZ", "0", "", "N/A (XRef Area)", "00"}), {kSave})) r.screen.push(e);
  r.screen.push_snapshot();
  // Enter closes the refusal; then A, the first in the list, is picked and two tabs lead from its
  // key to its description.
  r.screen.push({Event::named(Key::enter), kKeyLine, kPick, Event::named(Key::tab), Event::named(Key::tab)});
  for (const Event& e : join(fill({"Changed"}), {kSave})) r.screen.push(e);
  r.screen.push_snapshot();
  r.run();
  EXPECT_EQ(box(r.shot(0)), "Area Limit Reached");
  EXPECT_EQ(box(r.shot(1)).find("Area Limit"), std::string::npos);
  EXPECT_EQ(area_of(r.board, "A").DESCR, "Changed");
}

TEST(AreaConfig, NotOpenedBeforeTheDirectories) {
  Rig r(false);
  // The upload directory is the one setting filled in after Rig(false), and that alone does not
  // open the dialog.
  r.state.config.DIRREC.UPLOADDIR = r.board.upload_dir();
  r.screen.push({Event::alt_key('C'), Event::character('f')});
  r.screen.push_snapshot();
  r.run();
  EXPECT_EQ(box(r.shot(0)), "Config System and Upload Directories First");
}

}  // namespace
}  // namespace manager
