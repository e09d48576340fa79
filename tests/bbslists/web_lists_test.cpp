// The web lists on a small board, read back through a real HTML5 parser.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>

#include "bbslists/html_text.h"
#include "bbslists/web_lists.h"
#include "database/dateunit.h"
#include "database/description_chain.h"
#include "database/record_io.h"
#include "platform/fs/fault_injection.h"
#include "tests/bbslists/session_fixture.h"
#include "tests/support/html_pages.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace bbslists {
namespace {

using testing_support::Board;
using testing_support::BoardSession;
using testing_support::ParsedPage;
using testing_support::read_file;
using testing_support::write_file;
namespace stdfs = std::filesystem;
using Rows = std::vector<std::string>;

// Inputs are code page 437 bytes and outputs are UTF-8, with the five HTML special characters
// turned into entities. The literal for "über" is split after \x81 because b and e are hex digits
// and would be read into the escape. The NUL case passes an explicit length of 3, as a string
// built from the bare literal would stop at "a".
TEST(HtmlText, EscapesAndConvertsCodePage437) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"plain text", "plain text"},
      {"a&b", "a&amp;b"},
      {"<i>x</i>", "&lt;i&gt;x&lt;/i&gt;"},
      {"\"q\" 'a'", "&quot;q&quot; &#39;a&#39;"},
      {"\xB0\xB1\xB2\xDB", "\u2591\u2592\u2593\u2588"},  // the shades and the full block
      {"\xC9\xCD\xBB\xC4\xB3", "\u2554\u2550\u2557\u2500\u2502"},
      {"\x81" "ber na\x8Bve", "\u00FCber na\u00EFve"},
      {std::string("a\0b", 3), "a b"},  // no NUL on a page
      {"\x01\x1b\x7F\xFF", "\u263A\u2190\u2302\u00A0"},
      {"&&<<", "&amp;&amp;&lt;&lt;"},
  };
  for (const auto& c : cases) EXPECT_EQ(html(c.in), c.out) << c.in;
}

TEST(HtmlText, AnsiSequencesLinksAndDigits) {
  // A complete sequence goes whatever its final letter. One cut off by the end of the text goes
  // from its ESC onward, so "cut \x1b[1;3" leaves "cut ", while an ESC with no "[" after it is
  // ordinary text and stays.
  EXPECT_EQ(without_ansi("\x1b[1;33mThe Board\x1b[0m"), "The Board");
  EXPECT_EQ(without_ansi("a\x1b[2Jb\x1b[255D"), "ab");
  EXPECT_EQ(without_ansi("cut \x1b[1;3"), "cut ");
  EXPECT_EQ(without_ansi("lone \x1b here"), "lone \x1b here");
  EXPECT_EQ(link_to("A1.html"), "A1.html");
  EXPECT_EQ(link_to("A B#?.html"), "A%20B%23%3F.html");
  // Link bytes are percent-encoded as they stand, not converted to UTF-8 first: 0x81 gives %81,
  // where the page text would show the letter ü.
  EXPECT_EQ(link_to("\x81\xFF.html"), "%81%FF.html");
  // 999 and 1000 sit on either side of the first comma, and -12345 shows that a minus sign does
  // not count as a digit when grouping.
  for (const auto& [n, text] : std::vector<std::pair<std::int64_t, std::string>>{
           {0, "0"}, {999, "999"}, {1000, "1,000"}, {1234567, "1,234,567"}, {-12345, "-12,345"}}) {
    EXPECT_EQ(grouped_digits(n), text);
  }
  // A SIZE is grouped the same; what is no number stays as it is.
  for (const auto& [size, text] : std::vector<std::pair<std::string, std::string>>{
           {"7", "7"}, {"999", "999"}, {"1000", "1,000"}, {"1234567", "1,234,567"}, {"  12345 ", "12,345"},
           {"", ""}, {"   ", "   "}, {"12a", "12a"}, {"-1000", "-1000"}, {"1 000", "1 000"}, {"<9>", "&lt;9&gt;"}}) {
    // Starting from "x" proves that append_size adds to the string instead of replacing it. Spaces
    // around a number are dropped, but a text of spaces alone is kept. "-1000" counts as no number
    // here and stays ungrouped, unlike in grouped_digits, and text that is kept is still escaped,
    // as "<9>" shows.
    std::string out = "x";
    append_size(out, size);
    EXPECT_EQ(out, "x" + text) << "[" << size << "]";
  }
}

// Holds an ampersand, angle brackets, quotes and code page 437 shades, so each page that shows
// this description exercises both escaping and conversion.
const std::string kA1 = "Tools & <\"Utils\"> \xB0\xB1\xB2";
// The same text as the parser returns it: entities are decoded again, so only the shade characters
// differ from kA1.
const std::string kA1Shown = "Tools & <\"Utils\"> \u2591\u2592\u2593";

// Download areas A1 (level 10), B2 (level 100, above the level used), C3
// (level 50, empty), reference area X; uploads; today 20 December 2026.
class WebListsTest : public ::testing::Test {
 protected:
  // Builds the board that the tests below share. Descriptions go in by record number, so 1, 2 and
  // 3 rely on the order in which A1, B2 and C3 were added. Files that give no size or date show up
  // in the expected rows as 1,000 bytes and 1994-06-15, well outside the 30 days.
  void SetUp() override {
    b.add_area("A1", 10);
    b.add_area("B2", 100);
    b.add_area("C3", 50);
    b.add_xref_area("X");
    b.reopen();
    describe(1, kA1);
    describe(2, "Secret");
    describe(3, "Empty area");
    b.add_file({.name = "A&B.ZIP", .area = "A1", .xrefs = {"X"}, .description = {"Tom & Jerry's \"best\" <game>"},
                .downloads = 3, .on_disk = false});
    // 20 November is exactly 30 days before 20 December (10 days to the end of November, then 20),
    // so this file is the last that still counts as new. EDGE31.ZIP, one day older, must not
    // appear in the index's new files.
    b.add_file({.name = "EDGE30.ZIP", .area = "A1", .size = 30, .year = 2026, .month = 11, .day = 20,
                .description = {"Thirty days old"}});
    b.add_file({.name = "EDGE31.ZIP", .area = "A1", .size = 31, .year = 2026, .month = 11, .day = 19,
                .description = {"Thirty-one days old"}});
    // If this description were written unescaped, it would close the table row and add a script
    // element, which both the row comparison and expect_clean would notice.
    b.add_file({.name = "M<1>.TXT", .area = "A1", .size = 7,
                .description = {"</td></tr><script>alert(1)</script>"}, .on_disk = false});
    // Three description lines show the two forms: the area page joins them with " / ", while the
    // index prints just the first. The count 65535 is the largest unsigned 16-bit value, and is
    // expected without a comma.
    b.add_file({.name = "ZED.ZIP", .area = "A1", .size = 12345, .year = 2026, .month = 12, .day = 18,
                .description = {"\xC9\xCD\xCD\xBB box ", "\xB0\xB1\xB2\xDB shade ", "\x81" "ber na\x8Bve"},
                .downloads = 65535});
    b.add_file({.name = "OLD.ZIP", .area = "A1", .year = 2026, .month = 12, .day = 15,
                .description = {"Gone to a floppy"}, .online = 'N'});
    // Dated on the day of the run, so it would head the index's new files if the level were not
    // applied there too.
    b.add_file({.name = "HIDDEN.ZIP", .area = "B2", .year = 2026, .month = 12, .day = 20,
                .description = {"Not for everyone"}});
    // An empty area key makes this an upload: it is listed on uploads.html and under "UP" in the
    // index.
    b.add_file({.name = "NEW.ZIP", .area = "", .size = 2000, .year = 2026, .month = 12, .day = 19,
                .description = {"Just uploaded"}});
    b.close();
    // The run does not create Lists itself; without it write_web_lists ends in the run-time error
    // tested further down.
    stdfs::create_directory(b.path("Lists"));
  }
  // Reads the record before changing it, so that the level and the other fields set by add_area
  // survive the write back.
  void describe(std::int32_t r, const std::string& descr) {
    database::AREADATATYPE a;
    database::get_record(b.db().areas, r, a);
    a.DESCR = descr;
    database::put_record(b.db().areas, r, a);
  }
  std::string web(const std::string& name) const { return b.path("Lists/Web/" + name); }
  // The date is fixed, not taken from the clock, so the 30-day window and the expected rows hold
  // on whatever day the tests run.
  void write(const std::string& level) {
    BoardSession bs(b);
    write_web_lists(bs.session(), level, database::PACKEDDATE(2026, 12, 20));
    b.close();
  }
  // Parses all the pages in one call and keys the result by short name. A page the parser returned
  // nothing for becomes an empty ParsedPage, without errors of its own; expect_clean catches it by
  // its missing html element.
  std::map<std::string, ParsedPage> parse(const std::vector<std::string>& names) {
    std::vector<std::string> paths;
    for (const std::string& n : names) paths.push_back(web(n));
    std::map<std::string, ParsedPage> by_path = testing_support::parse_pages(KAVO_SOURCE_DIR, paths);
    std::map<std::string, ParsedPage> by_name;
    for (const std::string& n : names) by_name[n] = by_path[web(n)];
    return by_name;
  }
  // Valid, self-contained pages: no parse error, no script (but the
  // index's search), no embedded object, every link to a file of Lists\Web.
  void expect_clean(const std::map<std::string, ParsedPage>& pages) {
    for (const auto& [name, page] : pages) {
      EXPECT_EQ(page.errors, Rows{}) << name;
      EXPECT_TRUE(page.elements.count("html")) << name;
      for (const std::string e : {"script", "iframe", "img", "object", "embed", "base", "form"}) {
        if (name == "index.html" && (e == "script" || e == "form")) continue;  // the search, named in its links
        EXPECT_FALSE(page.elements.count(e)) << name << " holds " << e;
      }
      for (const std::string& link : page.links) {
        // Ruling out ":", "/" and "%" leaves plain file names without scheme, directory or
        // encoding, which is why the next check can pass the link straight to web().
        EXPECT_EQ(link.find_first_of(":/%"), std::string::npos) << name << ": " << link;
        EXPECT_TRUE(stdfs::exists(web(link))) << name << ": " << link;
      }
    }
  }
  Board b;
};

TEST_F(WebListsTest, AreaPageListsEveryFileOnceInTheTextListsOrder) {
  ::testing::internal::CaptureStdout();
  // Level 50 equals C3's own level, so C3 is included: an area is shown when its level is at or
  // below the one given. B2 at 100 is left out, also from the names printed.
  write("50");
  // The batch form names each area written, as -L does.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), kA1 + "\nEmpty area\n");
  auto pages = parse({"index.html", "A1.html", "C3.html", "uploads.html"});
  expect_clean(pages);
  // On line in name order, then the off-line files under the text lists' heading.
  EXPECT_EQ(pages["A1.html"].rows,
            (Rows{"Name\tSize\tDate\tDownloads\tDescription",
                  "A&B.ZIP\t1,000\t1994-06-15\t3\tTom & Jerry's \"best\" <game>",
                  "EDGE30.ZIP\t30\t2026-11-20\t0\tThirty days old",
                  "EDGE31.ZIP\t31\t2026-11-19\t0\tThirty-one days old",
                  "M<1>.TXT\t7\t1994-06-15\t0\t</td></tr><script>alert(1)</script>",
                  "ZED.ZIP\t12,345\t2026-12-18\t65535\t\u2554\u2550\u2550\u2557 box  / \u2591\u2592\u2593\u2588 shade  / "
                  "\u00FCber na\u00EFve",
                  "The following " + kA1Shown + " files are offline",
                  "OLD.ZIP\t1,000\t2026-12-15\t0\tGone to a floppy"}));
  // The board has no header file here, so "File lists" stands in for its name, in the title and as
  // the first text of the page.
  EXPECT_EQ(pages["A1.html"].title, "A1 " + kA1Shown + " - File lists");
  EXPECT_EQ(pages["A1.html"].texts, (Rows{"File lists", "A1 " + kA1Shown, "OnLine Files: 5 / OffLine Files: 1"}));
  // An area without files gets no table at all, not even the heading row; the text "No files."
  // takes its place.
  EXPECT_EQ(pages["C3.html"].rows, Rows{});
  EXPECT_EQ(pages["C3.html"].texts, (Rows{"File lists", "C3 Empty area", "No files.", "OnLine Files: 0 / OffLine Files: 0"}));
  EXPECT_EQ(pages["uploads.html"].rows,
            (Rows{"Name\tSize\tDate\tDownloads\tDescription", "NEW.ZIP\t2,000\t2026-12-19\t0\tJust uploaded"}));
}

TEST_F(WebListsTest, IndexHasTheAreasUpToTheLevelAndTheLast30Days) {
  write("50");
  auto pages = parse({"index.html"});
  expect_clean(pages);
  const ParsedPage& index = pages["index.html"];
  // Off-line files count in the totals: A1 has 1000 + 30 + 31 + 7 + 12345 + 1000 = 14,413 bytes in
  // 6 files, and the 2,000 of the upload bring the board to 16,413. OLD.ZIP is also listed as new
  // although it is off line.
  EXPECT_EQ(index.rows, (Rows{"Area\tDescription\tFiles\tBytes", "A1\t" + kA1Shown + "\t6\t14,413",
                              "C3\tEmpty area\t0\t0", "UP\tUploads\t1\t2,000", "All areas\t7\t16,413",
                              "Date\tName\tArea\tSize\tDescription",
                              "2026-12-19\tNEW.ZIP\tUploads\t2,000\tJust uploaded",
                              "2026-12-18\tZED.ZIP\t" + kA1Shown + "\t12,345\t\u2554\u2550\u2550\u2557 box ",
                              "2026-12-15\tOLD.ZIP\t" + kA1Shown + "\t1,000\tGone to a floppy",
                              "2026-11-20\tEDGE30.ZIP\t" + kA1Shown + "\t30\tThirty days old"}));
  // After the three fixed links come two for each area row, then one for each new file, leading to
  // the page that lists it: uploads.html for NEW.ZIP and A1.html for the other three.
  EXPECT_EQ(index.links, (Rows{"style.css", "new.xml", "search.js", "A1.html", "A1.html", "C3.html", "C3.html",
                               "uploads.html", "uploads.html", "uploads.html", "A1.html", "A1.html", "A1.html"}));
  // Nothing of the area above the level, anywhere.
  EXPECT_FALSE(stdfs::exists(web("B2.html")));
  // A&B.ZIP is cross-referenced to X, yet a reference area gets no page.
  EXPECT_FALSE(stdfs::exists(web("X.html")));
  for (const char* name : {"index.html", "A1.html", "C3.html", "uploads.html"}) {
    // Searches the raw bytes, not the parsed rows, so that a hidden name inside an attribute or a
    // comment would be found as well.
    const std::string text = read_file(web(name));
    EXPECT_EQ(text.find("HIDDEN"), std::string::npos) << name;
    EXPECT_EQ(text.find("Secret"), std::string::npos) << name;
  }
  EXPECT_NE(read_file(web("style.css")).find(".wrap{overflow-x:auto}"), std::string::npos);
  EXPECT_NE(read_file(web("index.html")).find("name=\"viewport\""), std::string::npos);
}

// A name or a SIZE of any text stays text, in the area's table and in the
// index's table of new files alike.
TEST_F(WebListsTest, ANewFilesNameAndSizeAreEscapedOnEveryPage) {
  b.reopen();
  // 10 December lies within the 30 days, so the same file must appear in both tables.
  const std::int32_t r = b.add_file({.name = "R&<D>.ZIP", .area = "A1", .year = 2026, .month = 12, .day = 10,
                                     .description = {"Fresh"}, .on_disk = false});
  database::FILEDATATYPE f;
  database::get_record(b.db().files, r, f);
  // SIZE is text in the record while the other files here are given theirs as a number, so this
  // value is put in by hand. It is not a number and must come out ungrouped.
  f.SIZE = "1<&2";
  database::put_record(b.db().files, r, f);
  b.close();
  write("50");
  auto pages = parse({"index.html", "A1.html"});
  expect_clean(pages);
  const auto holds = [](const Rows& rows, const std::string& row) {
    return std::find(rows.begin(), rows.end(), row) != rows.end();
  };
  // The parser undoes one level of escaping, so the row equals the stored text only if it was
  // escaped exactly once; escaping twice would leave "&amp;" in it.
  EXPECT_TRUE(holds(pages["A1.html"].rows, "R&<D>.ZIP\t1<&2\t2026-12-10\t0\tFresh"));
  EXPECT_TRUE(holds(pages["index.html"].rows, "2026-12-10\tR&<D>.ZIP\t" + kA1Shown + "\t1<&2\tFresh"));
}

TEST_F(WebListsTest, BoardNameFromTheHeaderFile) {
  // The name has to be found past an empty line, a colour sequence and the box-drawing frame on
  // both sides; the last line is frame alone.
  write_file(b.path("Lists/AllFiles.Hdr"), "\r\n\x1b[1;33m\xC9\xCD\xCD The Dungeon & <Co> \xCD\xCD\xBB\x1b[0m\r\n"
                                           "\xC8\xCD\xCD\xCD\xCD\xBC\r\n");
  write("50");
  auto pages = parse({"index.html", "A1.html"});
  expect_clean(pages);
  EXPECT_EQ(pages["index.html"].title, "The Dungeon & <Co>");
  EXPECT_EQ(pages["index.html"].texts.at(0), "The Dungeon & <Co>");
  EXPECT_EQ(pages["A1.html"].title, "A1 " + kA1Shown + " - The Dungeon & <Co>");
}

TEST_F(WebListsTest, PagesAnEarlierRunLeftThatThisLevelMustNotShowGo) {
  write_file(web("B2.html"), "an earlier run at level 100");
  // No run writes a page for a reference area: one by its name is the
  // sysop's own, and stays with their other files.
  write_file(web("X.html"), "the sysop's own page");
  write_file(web("notes.txt"), "the sysop's own file");
  write("50");
  // B2's level is 100 and this run is at 50, so the page left over must be deleted, not merely
  // left out of the index.
  EXPECT_FALSE(stdfs::exists(web("B2.html")));
  EXPECT_EQ(read_file(web("X.html")), "the sysop's own page");
  EXPECT_EQ(read_file(web("notes.txt")), "the sysop's own file");
  // The same board gives the same bytes again.
  std::map<std::string, std::string> first;
  for (const char* n : {"index.html", "A1.html", "C3.html", "uploads.html", "style.css"}) {
    first[n] = read_file(web(n));
  }
  // Rewriting the same board must not change a byte, so anything that differs from run to run,
  // such as the time of writing, would fail here.
  write("50");
  for (const auto& [n, bytes] : first) EXPECT_EQ(read_file(web(n)), bytes) << n;
  // Below every level (and below the uploads' 0): only the index is left.
  write("-1");
  for (const char* n : {"A1.html", "C3.html", "uploads.html"}) EXPECT_FALSE(stdfs::exists(web(n))) << n;
  auto pages = parse({"index.html"});
  expect_clean(pages);
  // The heading and the totals row remain even when no area is shown.
  EXPECT_EQ(pages["index.html"].rows, (Rows{"Area\tDescription\tFiles\tBytes", "All areas\t0\t0"}));
  EXPECT_EQ(pages["index.html"].texts.back(), "No new files.");
  // No temporary file is left beside the pages.
  for (const auto& e : stdfs::directory_iterator(b.path("Lists/Web"))) {
    EXPECT_EQ(e.path().filename().string().find("kavo"), std::string::npos) << e.path();
  }
}

TEST_F(WebListsTest, LevelIsReadAsTheAllFilesListReadsIt) {
  // Not a number: level 0, so only the uploads (level 0) are shown.
  write("abc");
  // A1 needs level 10, so its missing page shows that "abc" was read as something lower.
  EXPECT_FALSE(stdfs::exists(web("A1.html")));
  EXPECT_TRUE(stdfs::exists(web("uploads.html")));
  // The level given equals B2's own, which is enough to show it.
  write("100");
  EXPECT_TRUE(stdfs::exists(web("B2.html")));
}

TEST_F(WebListsTest, WithoutTheListsDirectoryIsTheRunTimeError) {
  // This remove deletes a directory only while it is empty, which Lists still is because no run
  // has written to it yet.
  stdfs::remove(b.path("Lists"));
  // Must be alive during the call below, so that the report arrives as an exception the test can
  // expect.
  testing_support::CatchRunTimeErrors catching;
  BoardSession bs(b);
  EXPECT_THROW(write_web_lists(bs.session(), "50", database::PACKEDDATE(2026, 12, 20)),
               testing_support::RunTimeErrorThrown);
  // The failed run must not have created the directory on its way.
  EXPECT_FALSE(stdfs::exists(b.path("Lists")));
}

TEST(WebListsDamagedChain, ADescriptionThatLinksBackIsWalkedAsTheTextListsWalkIt) {
  Board b;
  b.add_area("A1", 10);
  b.reopen();
  const std::int32_t r = b.add_file({.name = "LOOP.ZIP", .area = "A1", .description = {"one ", "two"}});
  database::FILEDATATYPE f;
  database::get_record(b.db().files, r, f);
  database::DESCDATATYPE first, second;
  database::get_record(b.db().descs, f.DESCRECNUM, first);
  database::get_record(b.db().descs, first.NEXTDESCRECNUM, second);
  // The chain now reads one, two, one, two and so on without an end mark, so only a limit on the
  // number of steps can stop a walk.
  second.NEXTDESCRECNUM = f.DESCRECNUM;  // two, then one again
  database::put_record(b.db().descs, first.NEXTDESCRECNUM, second);
  // The expected text comes from the same walk on the damaged file, so the page must stop after
  // the same number of lines. It is taken before the board is closed.
  const std::vector<std::string> walked = database::description_texts(b.db().descs, f.DESCRECNUM);
  // The sound chain gives two lines; more than two proves that the damage took effect and that the
  // walk really went round.
  ASSERT_GT(walked.size(), 2u);
  std::string expected = "LOOP.ZIP\t1,000\t1994-06-15\t0\t";
  for (std::size_t i = 0; i < walked.size(); ++i) expected += (i > 0 ? " / " : "") + walked[i];
  b.close();
  stdfs::create_directory(b.path("Lists"));
  {
    BoardSession bs(b);
    write_web_lists(bs.session(), "10", database::PACKEDDATE(2026, 12, 20));
    b.close();
  }
  const std::string page = b.path("Lists/Web/A1.html");
  auto pages = testing_support::parse_pages(KAVO_SOURCE_DIR, {page});
  EXPECT_EQ(pages[page].errors, Rows{});
  EXPECT_EQ(pages[page].rows, (Rows{"Name\tSize\tDate\tDownloads\tDescription", expected}));
}

// Pads to five digits so that name order equals number order: 7 gives F00007.ZIP and 1199 gives
// F01199.ZIP. Needs i from 0 to 99999, since with six digits the unsigned subtraction would wrap.
std::string big_area_name(int i) {
  std::string digits = std::to_string(i);
  return "F" + std::string(5 - digits.size(), '0') + digits + ".ZIP";
}

TEST(WebListsBigArea, APageLongerThanOneWriteIsWhole) {
  Board b;
  b.add_area("A1", 10);
  b.reopen();
  constexpr int kFiles = 1200;  // over one block of writing, and made on a thread of its own
  for (int i = 0; i < kFiles; ++i) {
    b.add_file({.name = big_area_name(i), .area = "A1", .description = {"A first line with <tags> & more text to be long ",
                                                            "a second line \xB1\xB1\xB1 ", "and the third"},
                .on_disk = false});
  }
  b.close();
  stdfs::create_directory(b.path("Lists"));
  {
    BoardSession bs(b);
    write_web_lists(bs.session(), "10", database::PACKEDDATE(2026, 12, 20));
    b.close();
  }
  const std::string page = b.path("Lists/Web/A1.html");
  // Guards the premise of the test: a page of 256 KiB or less would pass without proving anything
  // about long ones. With 1200 files that takes about 219 bytes of HTML a row.
  ASSERT_GT(stdfs::file_size(page), 256u * 1024u);
  auto pages = testing_support::parse_pages(KAVO_SOURCE_DIR, {page});
  EXPECT_EQ(pages[page].errors, Rows{});
  // An assertion that stops the test, because the loop below indexes up to row kFiles; row 0 is
  // the heading.
  ASSERT_EQ(pages[page].rows.size(), kFiles + 1u);
  for (int i = 0; i < kFiles; ++i) {
    EXPECT_EQ(pages[page].rows[static_cast<std::size_t>(i) + 1],
              big_area_name(i) + "\t1,000\t1994-06-15\t0\tA first line with <tags> & more text to be long  / a "
                                  "second line \u2592\u2592\u2592  / and the third");
  }
}


// A board big enough that its pages are made on several threads at once:
// six areas of 250 files (every fifth off line), all dated in the last 30
// days. Each page has its own files in the text lists' order, and the
// index adds up what the threads found, in the order of the pages.
TEST(WebListsManyAreas, PagesMadeSideBySideListTheirFilesInOrderAndTheIndexAddsThemUp) {
  Board b;
  constexpr int kAreas = 6, kFiles = 250;
  const auto key = [](int a) { return "A" + std::to_string(a + 1); };
  // The area key followed by four digits, so that names sort by number within an area: area 0,
  // file 7 is A10007.ZIP.
  const auto name = [&](int a, int i) {
    const std::string digits = std::to_string(i);
    return key(a) + std::string(4 - digits.size(), '0') + digits + ".ZIP";
  };
  // Spreads the files over 1 to 20 December: file 0 has day 1, file 19 day 20, file 20 day 1
  // again.
  const auto day = [](int i) { return 1 + i % 20; };
  // The row expected on the area's page, built with the same name, size, date and description that
  // add_file is given below.
  const auto row = [&](int a, int i) {
    const std::string d = std::to_string(day(i));
    return name(a, i) + "\t" + grouped_digits(1000 + i) + "\t2026-12-" + (d.size() < 2 ? "0" : "") + d + "\t0\tFile " +
           std::to_string(i) + " of " + key(a) + " & co";
  };
  for (int a = 0; a < kAreas; ++a) b.add_area(key(a), 10);
  b.reopen();
  for (int a = 0; a < kAreas; ++a) {
    for (int i = 0; i < kFiles; ++i) {
      b.add_file({.name = name(a, i), .area = key(a), .size = 1000 + i, .year = 2026, .month = 12, .day = day(i),
                  .description = {"File " + std::to_string(i) + " of " + key(a) + " & co"},
                  .online = i % 5 == 0 ? 'N' : 'Y', .on_disk = false});
    }
  }
  b.close();
  stdfs::create_directory(b.path("Lists"));
  {
    BoardSession bs(b);
    write_web_lists(bs.session(), "10", database::PACKEDDATE(2026, 12, 20));
    b.close();
  }
  std::vector<std::string> paths = {b.path("Lists/Web/index.html")};
  for (int a = 0; a < kAreas; ++a) paths.push_back(b.path("Lists/Web/" + key(a) + ".html"));
  auto pages = testing_support::parse_pages(KAVO_SOURCE_DIR, paths);
  // The order of the rows of an area: on line in name order, then off line.
  const auto in_row_order = [&](auto each) {
    for (int pass = 0; pass < 2; ++pass) {
      for (int i = 0; i < kFiles; ++i) {
        if ((i % 5 == 0) == (pass == 1)) each(i);
      }
    }
  };
  for (int a = 0; a < kAreas; ++a) {
    const ParsedPage& page = pages[paths[static_cast<std::size_t>(a) + 1]];
    EXPECT_EQ(page.errors, Rows{}) << key(a);
    Rows expected = {"Name\tSize\tDate\tDownloads\tDescription"};
    in_row_order([&](int i) {
      // File 0 is a multiple of five, hence the first file of the second pass, so the heading
      // lands just before the off-line rows.
      if (i == 0) expected.push_back("The following Files of area " + key(a) + " files are offline");
      expected.push_back(row(a, i));
    });
    EXPECT_EQ(page.rows, expected) << key(a);
  }
  const ParsedPage& index = pages[paths[0]];
  EXPECT_EQ(index.errors, Rows{});
  Rows expected = {"Area\tDescription\tFiles\tBytes"};
  // Sizes run from 1000 to 1249, so an area holds 250 * 1000 + 249 * 250 / 2 = 281,125 bytes, and
  // six areas 1,686,750.
  for (int a = 0; a < kAreas; ++a) expected.push_back(key(a) + "\tFiles of area " + key(a) + "\t250\t281,125");
  expected.push_back("UP\tUploads\t0\t0");
  expected.push_back("All areas\t1,500\t1,686,750");
  expected.push_back("Date\tName\tArea\tSize\tDescription");
  // Newest first; of one day, in the order of the pages and their rows.
  for (int d = 20; d >= 1 && expected.size() < 10 + 100; --d) {
    for (int a = 0; a < kAreas; ++a) {
      in_row_order([&](int i) {
        if (day(i) != d || expected.size() >= 10 + 100) return;
        const std::string r = row(a, i);
        const std::size_t tab = r.find('\t');
        // Cuts the date out of the row: it starts after the second tab and is 10 characters long,
        // as in 2026-12-20.
        const std::string date = r.substr(r.find('\t', tab + 1) + 1, 10);
        expected.push_back(date + "\t" + name(a, i) + "\tFiles of area " + key(a) + "\t" + grouped_digits(1000 + i) +
                           "\tFile " + std::to_string(i) + " of " + key(a) + " & co");
      });
    }
  }
  EXPECT_EQ(index.rows, expected);
  EXPECT_NE(std::find(index.texts.begin(), index.texts.end(), "1,500 new files; the 100 newest are shown."),
            index.texts.end());
  for (const auto& e : stdfs::directory_iterator(b.path("Lists/Web"))) {
    EXPECT_EQ(e.path().string().find(".kavo-"), std::string::npos) << e.path();
  }
}

// A write that fails on a page's thread is the run-time error report of
// that page, made on the calling thread; every page left is whole.
TEST(WebListsManyAreas, AWriteThatFailsOnAPagesThreadIsTheRunTimeError) {
  Board b;
  for (int a = 0; a < 4; ++a) b.add_area("A" + std::to_string(a + 1), 10);
  b.reopen();
  for (int a = 0; a < 4; ++a) {
    for (int i = 0; i < 400; ++i) {
      b.add_file({.name = "A" + std::to_string(a + 1) + "F" + std::to_string(1000 + i) + ".ZIP",
                  .area = "A" + std::to_string(a + 1), .on_disk = false});
    }
  }
  b.close();
  stdfs::create_directory(b.path("Lists"));
  // Does not close the board as the other tests do in the same block, because an exception would
  // skip that line; the test closes it after each run instead.
  const auto run = [&] {
    BoardSession bs(b);
    write_web_lists(bs.session(), "10", database::PACKEDDATE(2026, 12, 20));
  };
  run();
  b.close();
  std::map<std::string, std::string> before;
  // Keeps the bytes of a complete run as the measure for what the failing run leaves behind.
  for (const auto& e : stdfs::directory_iterator(b.path("Lists/Web"))) before[e.path().filename()] = read_file(e.path());
  {
    testing_support::CatchRunTimeErrors catching;
    // Lets two writes through and fails the third as a full disk. Which page that hits depends on
    // how the threads run, so the checks below ask only for some .html file.
    platform::fs::ScopedFault disk_full(platform::fs::FaultOp::write, ENOSPC, 2);
    try {
      run();
      ADD_FAILURE() << "no report";
    } catch (const testing_support::RunTimeErrorThrown& e) {
      EXPECT_EQ(e.error.operation, "writing");
      EXPECT_EQ(e.error.file.substr(e.error.file.size() - 5), ".html") << e.error.file;
      // The errno given to the fault, ENOSPC, must reach the report as the DOS disk write error.
      EXPECT_EQ(e.error.status.dos_code(), platform::dos::kDiskWriteError);
    }
  }
  b.close();
  for (const auto& e : stdfs::directory_iterator(b.path("Lists/Web"))) {
    const std::string name = e.path().filename();
    if (name.find(".kavo-") != std::string::npos) continue;  // as a kill may leave
    // A name that the first run did not write would mean that the failing run left something
    // unexpected in the directory.
    EXPECT_TRUE(before.count(name)) << name;
    // Every page is this run's or the last one's, whole: the same here,
    // as nothing changed between them.
    EXPECT_EQ(read_file(e.path()), before[name]) << name;
  }
}

}  // namespace
}  // namespace bbslists
