// FILES.BBS lists in the forms old boards wrote them: a single blank after a
// short name, continuation lines under an entry, the uploader line of the
// system's own lists; read by the import and by the upload loading.

#include "bbslists/files_bbs_reader.h"

#include <gtest/gtest.h>

#include "bbslists/area_lists.h"
#include "bbslists/file_list.h"
#include "bbslists/import_files_bbs.h"
#include "bbslists/locate_file.h"
#include "bbslists/new_uploads.h"
#include "database/description_chain.h"
#include "database/record_io.h"
#include "tests/bbslists/session_fixture.h"
#include "tests/support/db_checker.h"
#include "tests/support/run_program.h"
#include "tests/support/storage_support.h"

namespace bbslists {
namespace {

using testing_support::Board;
using testing_support::BoardSession;
using testing_support::check_database;
using testing_support::file_lines;
using testing_support::read_file;
using testing_support::write_file;
namespace db = database;
using Lines = std::vector<std::string>;

// Each case runs one line through the classifier alone, with no list around it, so the expected
// kind cannot depend on an entry above. Whether a continuation has an entry to join is for the
// list tests below.
TEST(ListLineKinds, NamesDescriptionsAndContinuations) {
  struct Case {
    std::string line;
    ListLineKind kind;
    // The name is filled for entries only. The text of an uploader line is just the caller's name
    // between the colon and ">", and rules and blank lines have neither.
    std::string name, text;
  };
  // Indents one uploader case by 31 blanks. The next cases use a single blank, so the depth of the
  // indent does not decide the kind, while a missing ">" turns the line into an ordinary
  // continuation.
  const std::string b31(31, ' ');
  // Column 14 is index 13. "GAME.ZIP" and seven blanks make 15 characters, so two blanks stay in
  // the text; with two blanks after "2all.zip" the text starts sooner, at index 10. A name stops
  // at 12 characters even with no blank behind it: in "TWELVECH.ZIPXA game" the X at index 12
  // belongs to neither name nor text. For rules the length counts: " --" is still text, " ===" is
  // a rule, and blanks between the dashes make it text again.
  const std::vector<Case> cases = {
      // The system's own layout: the text from column 14, leading blanks kept.
      {"GAME.ZIP     A game", ListLineKind::entry, "GAME.ZIP", "A game"},
      {"GAME.ZIP       indented", ListLineKind::entry, "GAME.ZIP", "  indented"},
      {"TWELVECH.ZIP A game", ListLineKind::entry, "TWELVECH.ZIP", "A game"},
      {"TWELVECH.ZIPXA game", ListLineKind::entry, "TWELVECH.ZIP", "A game"},
      {"GAME.ZIP", ListLineKind::entry, "GAME.ZIP", ""},
      // A single blank (or a few) after a short name: the text starts there.
      {"ADDTOIT.ZIP AddToIt allows", ListLineKind::entry, "ADDTOIT.ZIP", "AddToIt allows"},
      {"2ALL.ZIP CONVERT ARCHIVES", ListLineKind::entry, "2ALL.ZIP", "CONVERT ARCHIVES"},
      {"2all.zip  12/15/2010 06:34 PM", ListLineKind::entry, "2all.zip", "12/15/2010 06:34 PM"},
      {"ADD2PATH BAT ADD TO PATH", ListLineKind::entry, "ADD2PATH", "BAT ADD TO PATH"},
      // Continuations: a blank, "+" or "|" first, or after blanks.
      {"+TYPES", ListLineKind::continuation, "", "TYPES"},
      {"| and more  ", ListLineKind::continuation, "", "and more"},
      {"                                 2all v1.00", ListLineKind::continuation, "", "2all v1.00"},
      {"     + after blanks", ListLineKind::continuation, "", "after blanks"},
      {b31 + "<Uploaded by: Joe Caller>", ListLineKind::uploader, "", "Joe Caller"},
      {" <Uploaded by: >", ListLineKind::uploader, "", ""},
      {" <Uploaded by: someone", ListLineKind::continuation, "", "<Uploaded by: someone"},
      // Blank lines.
      {"", ListLineKind::blank, "", ""},
      {"      ", ListLineKind::blank, "", ""},
      {"+", ListLineKind::blank, "", ""},
      // Rules, under a title or between entries; text among dashes is text.
      {"            -------------------------", ListLineKind::rule, "", ""},
      {" ===", ListLineKind::rule, "", ""},
      {"  -=-=-=-=  ", ListLineKind::rule, "", ""},
      {"+----------", ListLineKind::rule, "", ""},
      {"     | ~~~~~~", ListLineKind::rule, "", ""},
      {"   \xC4\xC4\xC4\xC4\xC4\xC4", ListLineKind::rule, "", ""},
      {" \xCD\xCD\xCD\xCD", ListLineKind::rule, "", ""},
      {" --", ListLineKind::continuation, "", "--"},
      {" -- a dash first", ListLineKind::continuation, "", "-- a dash first"},
      {"   ----- Archive Converter -----", ListLineKind::continuation, "", "----- Archive Converter -----"},
      {" - - - - -", ListLineKind::continuation, "", "- - - - -"},
  };
  for (const Case& c : cases) {
    const ReadLine r = classify_list_line(c.line);
    // The brackets in the message make leading and trailing blanks visible. A failed EXPECT lets
    // the remaining cases run.
    EXPECT_EQ(r.kind, c.kind) << "[" << c.line << "]";
    EXPECT_EQ(r.name, c.name) << "[" << c.line << "]";
    EXPECT_EQ(r.text, c.text) << "[" << c.line << "]";
  }
}

// Holds one board with a single area A. A test writes the list and the disk files first, then
// calls import(), then asks file() for what reached the database. Each test gets its own board,
// because the framework builds a new fixture object for each one.
class ListDialectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    b.add_area("A");
    b.close();
  }
  // Closes the board before the database check, which works on the board's directory. A list that
  // imports with the right texts but leaves the database inconsistent fails here.
  void import() {
    BoardSession bs(b);
    IMPORTFILESBBS(bs.session(), "*");
    b.close();
    EXPECT_EQ(check_database(b.dir()), Lines{});
  }
  struct Got {
    Lines description;
    std::string uploader;
  };
  // Reopens the board itself, since import() leaves it closed, and does so on each call. The
  // description is not in the file record: DESCRECNUM is where its chain of lines starts in the
  // descriptions file.
  Got file(const std::string& name) {
    b.reopen();
    BoardSession bs(b);
    Located at;
    // An unknown name returns a marker text, so the caller's comparison fails readably and no
    // record is read through an unfilled position.
    if (!LOCATEFILE(bs.session(), LocateScope::everywhere, name, at)) return {{"(not on file)"}, ""};
    db::FILEDATATYPE f;
    db::get_record(b.db().files, at.record, f);
    return {db::description_texts(b.db().descs, f.DESCRECNUM), f.UPLOADEDBY};
  }
  std::string list() { return b.area_dir("A") + "/Files.BBS"; }
  Board b;
};

TEST_F(ListDialectsTest, ContinuationsJoinTheirFileAndFollowAMissingOneOffline) {
  // An entry reaches down to the next entry or blank line. The two lines after the first blank
  // line therefore belong to no file and must turn up neither in a description nor in the offline
  // list. MANY.ZIP has eight texts with a rule among them, one text more than is kept.
  write_file(list(),
             "ADDTOIT.ZIP AddToIt allows adding\r\n"
             "+TYPES of archives\r\n"
             "|  and a bar\r\n"
             "      indented further\r\n"
             "GONE.ZIP Not on disk\r\n"
             "+its continuation\r\n"
             "                               <Uploaded by: Somebody>\r\n"
             "\r\n"
             "+after a blank line: no entry\r\n"
             " A comment under nothing\r\n"
             "MANY.ZIP     one\r\n"
             "+two\r\n   ------\r\n+three\r\n+four\r\n+five\r\n+six\r\n+seven\r\n+eight\r\n"
             "SEP.ZIP      above the rule\r\n"
             "            ------------------\r\n"
             " under the rule\r\n"
             "  \xC4\xC4\xC4\xC4\xC4\xC4\r\n"
             "+and under a second one\r\n"
             "\r\n"
             " after a blank line: not SEP's\r\n"
             "GONE2.ZIP    missing, with a rule\r\n"
             "             =================\r\n"
             "             under its rule\r\n"
             "             ------------------\r\n"
             "UP.ZIP       with an uploader\r\n"
             "                               <Uploaded by: Ann Caller>\r\n"
             "+and a line after it\r\n"
             "                               <Uploaded by: A Second Caller>\r\n");
  // GONE.ZIP and GONE2.ZIP are left out on purpose. The import tells present files from missing
  // ones by the disk, so this has to come before it.
  for (const char* n : {"ADDTOIT.ZIP", "MANY.ZIP", "SEP.ZIP", "UP.ZIP"}) b.put_disk_file(b.area_dir("A"), n, 10);
  import();
  // The marker and the blanks after it are dropped: "|  and a bar" gives "and a bar", and the
  // deeper indent of the last line goes too.
  EXPECT_EQ(file("ADDTOIT.ZIP").description, (Lines{"AddToIt allows adding", "TYPES of archives", "and a bar",
                                                    "indented further"}));
  // The uploader line under GONE.ZIP must not stick to the entry before it.
  EXPECT_EQ(file("ADDTOIT.ZIP").uploader, "");
  // The rule after "two" uses up no place, so "seven" still fits and only "eight" is lost.
  EXPECT_EQ(file("MANY.ZIP").description, (Lines{"one", "two", "three", "four", "five", "six", "seven"}));
  // A rule ends nothing and takes none of the seven lines a description holds.
  EXPECT_EQ(file("SEP.ZIP").description, (Lines{"above the rule", "under the rule", "and under a second one"}));
  // An uploader line does not end its entry: the "+" line after it still joins the description.
  EXPECT_EQ(file("UP.ZIP").description, (Lines{"with an uploader", "and a line after it"}));
  EXPECT_EQ(file("UP.ZIP").uploader, "Ann Caller");  // the first of its two
  // Only the missing files' lines, their continuations and rules with them.
  EXPECT_EQ(file_lines(b.area_dir("A") + "/OffLine.BBS"),
            (Lines{"GONE.ZIP Not on disk", "+its continuation",
                   "                               <Uploaded by: Somebody>",
                   "GONE2.ZIP    missing, with a rule", "             =================", "             under its rule",
                   "             ------------------"}));
}

// What the system writes it reads back: the same words in the same order,
// the same uploader, the uploader line no description.
TEST_F(ListDialectsTest, TheSystemsOwnListReadsBackToTheSameWordsAndUploader) {
  // The import may cut the text at other blanks than these, so the comparison further down is by
  // words and not by lines.
  const Lines long_desc = {"A description long enough to be cut into ", "several lines at its blanks, and ",
                           "then some more words here."};
  b.reopen();
  b.add_file({.name = "LONG.ZIP", .area = "A", .description = long_desc, .uploader = "Joe Caller"});
  // The two leading blanks test that the writer puts the text at column 14 and the reader keeps
  // what stands before its first word.
  b.add_file({.name = "SHORT.ZIP", .area = "A", .description = {"  led by blanks"}, .uploader = "Ali"});
  b.add_file({.name = "TWELVECH.ZIP", .area = "A", .description = {"exactly twelve"}, .uploader = "Ann Caller"});
  b.close();
  {
    b.reopen();
    BoardSession bs(b);
    FileList files;
    LOADAREAFILES(bs.session(), AreaKind::download, 0, files);
    WRITEFILESBBS(bs.session(), ListKind::download_area, &files);
  }
  b.close();
  const std::string written = read_file(list());
  // Stops here if the writer left the uploader out, and prints the whole list; the import below
  // could only show an empty name.
  ASSERT_NE(written.find("<Uploaded by: Joe Caller>"), std::string::npos) << written;
  // A new board with the same files on disk imports the list.
  Board fresh;
  // A second board with an empty database: whatever is found in it later can have come only
  // through the written text.
  fresh.add_area("A");
  fresh.close();
  write_file(fresh.area_dir("A") + "/Files.BBS", written);
  // Without these the import would take the entries for missing files and move them to the offline
  // list.
  for (const char* n : {"LONG.ZIP", "SHORT.ZIP", "TWELVECH.ZIP"}) fresh.put_disk_file(fresh.area_dir("A"), n, 10);
  {
    BoardSession bs(fresh);
    IMPORTFILESBBS(bs.session(), "*");
  }
  fresh.close();
  EXPECT_EQ(check_database(fresh.dir()), Lines{});
  fresh.reopen();
  BoardSession bs(fresh);
  // Joins the lines with a blank and splits at blanks, so runs of blanks and the places of the
  // cuts do not count. A cut inside a word would still show, as two words where one is wanted.
  auto words = [](const Lines& lines) {
    Lines out;
    std::string joined;
    for (const std::string& l : lines) joined += l + " ";
    std::string w;
    for (char c : joined + " ") {
      if (c != ' ') {
        w += c;
      } else if (!w.empty()) {
        out.push_back(w);
        w.clear();
      }
    }
    return out;
  };
  const std::vector<std::pair<std::string, std::pair<Lines, std::string>>> want = {
      {"LONG.ZIP", {long_desc, "Joe Caller"}}, {"SHORT.ZIP", {{"  led by blanks"}, "Ali"}},
      {"TWELVECH.ZIP", {{"exactly twelve"}, "Ann Caller"}}};
  for (const auto& [name, w] : want) {
    Located at;
    ASSERT_TRUE(LOCATEFILE(bs.session(), LocateScope::everywhere, name, at)) << name;
    db::FILEDATATYPE f;
    db::get_record(fresh.db().files, at.record, f);
    const Lines got = db::description_texts(fresh.db().descs, f.DESCRECNUM);
    EXPECT_EQ(words(got), words(w.first)) << name;
    EXPECT_EQ(f.UPLOADEDBY, w.second) << name;
    // words() ignores leading blanks, so they are compared here: both sides must start with two
    // blanks, as for SHORT.ZIP, or neither may.
    EXPECT_EQ(got.front().substr(0, 2) == "  ", w.first.front().substr(0, 2) == "  ") << name;
  }
  // All three names were on disk, so no entry may have gone to the offline list.
  EXPECT_EQ(file_lines(fresh.area_dir("A") + "/OffLine.BBS"), Lines{});
}

// The upload directory's list: the same dialects (a rule under a title
// included); the BBS's log names the uploader first, the list's uploader
// line where the log names none.
TEST(UploadListDialects, ContinuationsAndTheListsUploader) {
  Board b;
  b.close();
  // Both entries carry an uploader line, so the list alone would name "Not This One" for
  // LOGGED.ZIP.
  write_file(b.upload_dir() + "/Files.BBS",
             "NEW.ZIP A new upload\r\n"
             "        ------------\r\n"
             "+with a second line\r\n"
             "                               <Uploaded by: From The List>\r\n"
             "LOGGED.ZIP   logged too\r\n"
             "                               <Uploaded by: Not This One>\r\n"
             "+never offline: uploads have no offline list\r\n");
  // The log knows only LOGGED.ZIP. That leaves NEW.ZIP to show the fallback to the list, and
  // LOGGED.ZIP to show which source wins when both name someone.
  write_file(b.bbs_dir() + "/UpLoads.Log", "01-Jan-95 LOGGED.ZIP - Log Caller\r\n");
  for (const char* n : {"NEW.ZIP", "LOGGED.ZIP"}) b.put_disk_file(b.upload_dir(), n, 10);
  {
    // The session ends with this block, before the board is closed and its database checked.
    BoardSession bs(b);
    LOADNEWUPLOADS(bs.session());
  }
  b.close();
  EXPECT_EQ(check_database(b.dir()), Lines{});
  b.reopen();
  BoardSession bs(b);
  // Here the lines are compared exactly, as these texts are short enough to stay uncut. The second
  // line of LOGGED.ZIP stands below its uploader line in the list and must be kept although that
  // uploader is passed over.
  const std::vector<std::tuple<std::string, Lines, std::string>> want = {
      {"NEW.ZIP", {"A new upload", "with a second line"}, "From The List"},
      {"LOGGED.ZIP", {"logged too", "never offline: uploads have no offline list"}, "Log Caller"}};
  for (const auto& [name, description, uploader] : want) {
    Located at;
    // An ASSERT, because the record read below needs the position this call fills in.
    ASSERT_TRUE(LOCATEFILE(bs.session(), LocateScope::everywhere, name, at)) << name;
    db::FILEDATATYPE f;
    db::get_record(b.db().files, at.record, f);
    EXPECT_EQ(db::description_texts(b.db().descs, f.DESCRECNUM), description) << name;
    EXPECT_EQ(f.UPLOADEDBY, uploader) << name;
  }
}

}  // namespace
}  // namespace bbslists
