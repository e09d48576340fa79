// KAVOBAT -W as a program: its screen lines, its pages in a real browser
// (headless Chromium), and a run killed at every write, rename and unlink.

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <map>

#include "database/record_io.h"
#include "tests/support/board.h"
#include "tests/support/crash_support.h"
#include "tests/support/db_checker.h"
#include "tests/support/html_pages.h"
#include "tests/support/run_program.h"
#include "tests/support/storage_support.h"

namespace {

using testing_support::Board;
using testing_support::read_file;
using testing_support::run_program;
namespace stdfs = std::filesystem;
using Lines = std::vector<std::string>;
using Files = std::map<std::string, std::string>;

// Download areas A1 "Archives" (level 10) and B2 "Games" (level 100), a
// reference area X, and an upload.
class KavobatWebTest : public ::testing::Test {
 public:
  void SetUp() override {
    b.add_area("A1", 10);
    b.add_area("B2", 100);
    b.add_xref_area("X");
    b.reopen();
    describe(1, "Archives");
    describe(2, "Games");
    b.add_file({.name = "ARJ.ZIP", .area = "A1", .xrefs = {"X"}, .description = {"An archiver & <packer>"}});
    b.add_file({.name = "PKZ.ZIP", .area = "A1", .size = 4321, .description = {"Zip \xB0\xB1\xB2 ", "second line"},
                .downloads = 12});
    b.add_file({.name = "TAPE.ZIP", .area = "A1", .description = {"On a floppy now"}, .online = 'N'});
    b.add_file({.name = "DOOM.ZIP", .area = "B2", .description = {"A game"}});
    b.add_file({.name = "UP.ZIP", .description = {"Fresh upload"}});
    b.close();
    stdfs::create_directory(b.path("Lists"));
  }
  void describe(std::int32_t r, const std::string& d) {
    database::AREADATATYPE a;
    database::get_record(b.db().areas, r, a);
    a.DESCR = d;
    database::put_record(b.db().areas, r, a);
  }
  testing_support::ProgramRun kavobat(const Lines& args) {
    auto run = run_program(KAVOBAT_EXE, b.dir(), {}, args);
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_EQ(testing_support::check_database(b.dir()), Lines{});
    return run;
  }
  std::string web(const std::string& name) const { return b.path("Lists/Web/" + name); }
  // Every file of Lists\Web by name, with its bytes.
  Files web_files() const {
    Files out;
    if (!stdfs::exists(b.path("Lists/Web"))) return out;
    for (const auto& e : stdfs::directory_iterator(b.path("Lists/Web"))) {
      out[e.path().filename().string()] = read_file(e.path().string());
    }
    return out;
  }
  Board b;
};

TEST_F(KavobatWebTest, ShownLikeTheOtherOptionsWithTheLevelReadAsForL) {
  auto run = kavobat({"-W", "50", "-W", "0"});
  // The level is not shown; each area written is, as for -L. Level 0 shows
  // the uploads only.
  EXPECT_EQ(run.lines(), (Lines{"Hold on, work in process", "-W", "Produce web lists", "Archives", "-W",
                                "Produce web lists"}));
  const Files files = web_files();
  Lines names;
  for (const auto& [name, bytes] : files) names.push_back(name);
  EXPECT_EQ(names, (Lines{"index.html", "new.xml", "search.js", "search.json", "style.css", "uploads.html"}));
}

TEST_F(KavobatWebTest, ChromiumShowsTheIndexAndAnAreaPage) {
  kavobat({"-W", "50"});
  ASSERT_TRUE(stdfs::exists(web("A1.html")));
  ASSERT_FALSE(stdfs::exists(web("B2.html")));
  testing_support::TempDir shots;
  for (const std::string page : {"index.html", "A1.html"}) {
    const std::string url = "file://" + web(page);
    const std::string png = shots / (page + ".png");
    auto shot = testing_support::run_chromium({"--window-size=412,915", "--screenshot=" + png, url});
    ASSERT_EQ(shot.exit_code, 0) << shot.err;
    ASSERT_TRUE(stdfs::exists(png)) << page << "\n" << shot.err;
    const std::string bytes = read_file(png);
    EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n") << page;
    EXPECT_GT(bytes.size(), 2000u) << page;
  }
  auto index = testing_support::run_chromium({"--dump-dom", "file://" + web("index.html")});
  ASSERT_EQ(index.exit_code, 0) << index.err;
  EXPECT_NE(index.out.find("<a href=\"A1.html\">Archives</a>"), std::string::npos) << index.out;
  EXPECT_NE(index.out.find("<a href=\"uploads.html\">Uploads</a>"), std::string::npos) << index.out;
  EXPECT_EQ(index.out.find("Games"), std::string::npos) << index.out;
  auto area = testing_support::run_chromium({"--dump-dom", "file://" + web("A1.html")});
  ASSERT_EQ(area.exit_code, 0) << area.err;
  // The browser's own serialisation of the rows it built: escaped text
  // stayed text, code page 437 came through as Unicode.
  for (const std::string row : {
           "<tr><td class=\"f\">ARJ.ZIP</td><td class=\"n\">1,000</td><td class=\"t\">1994-06-15</td>"
           "<td class=\"n\">0</td><td class=\"d\">An archiver &amp; &lt;packer&gt;</td></tr>",
           "<tr><td class=\"f\">PKZ.ZIP</td><td class=\"n\">4,321</td><td class=\"t\">1994-06-15</td>"
           "<td class=\"n\">12</td><td class=\"d\">Zip \u2591\u2592\u2593 <br>second line</td></tr>",
           "<tbody class=\"off\">\n<tr><th colspan=\"5\">The following Archives files are offline</th></tr>\n"
           "<tr><td class=\"f\">TAPE.ZIP</td>"}) {
    EXPECT_NE(area.out.find(row), std::string::npos) << row << "\n" << area.out;
  }
}

// On a phone (390 CSS pixels wide) the index and an area page fit the
// screen: neither the page nor a table's box scrolls sideways, with the
// widest texts a board holds in every column of the newest files.
TEST_F(KavobatWebTest, OnAPhoneTheIndexAndAnAreaPageFitTheScreen) {
  const std::time_t now = std::time(nullptr);
  std::tm today{};
  localtime_r(&now, &today);
  b.reopen();
  describe(1, "Archivers, packers & unpackers");  // as long as an area's description is
  for (const std::string name : {"LONGNAME.ZIP", "WIDEST12.ARJ"}) {
    b.add_file({.name = name, .area = "A1", .size = 9876543, .year = today.tm_year + 1900,
                .month = today.tm_mon + 1, .day = today.tm_mday,
                .description = {"A first description line fifty characters long...",
                                "Unbroken_words_run_as_long_as_the_line_may_be_long"},
                .downloads = 65535});
  }
  b.close();
  kavobat({"-W", "50"});
  ASSERT_NE(read_file(web("index.html")).find("WIDEST12.ARJ"), std::string::npos);  // among the newest
  for (const std::string page : {"index.html", "A1.html"}) {
    const testing_support::PageWidths widths = testing_support::page_widths(web(page), 390, 844);
    EXPECT_GT(widths.document, 0) << page;
    EXPECT_LE(widths.document, 390) << page;
    EXPECT_EQ(widths.widest_overflow, 0) << page;
  }
}

// Whoever may write in the web or upload directory cannot make the run write
// elsewhere: a link planted at a list's or page's temporary name goes, the
// file it names keeps its bytes, and every list is an ordinary file.
TEST_F(KavobatWebTest, ALinkAtATemporaryNameIsNeverWrittenThrough) {
  stdfs::create_directories(b.path("Lists/Web"));
  const std::string victim = b.path("VICTIM.TXT");
  testing_support::write_file(victim, "the sysop's own file");
  const std::string upload_list = b.upload_dir() + "/Files.BBS";
  testing_support::write_file(upload_list, "UP.ZIP       Fresh upload\r\n");
  const Lines temps = {web("index.html.kavo-new"), web("A1.html.kavo-new"), upload_list + ".kavo-new"};
  for (const std::string& t : temps) stdfs::create_symlink(victim, t);
  kavobat({"-F", "-W", "50"});
  EXPECT_EQ(read_file(victim), "the sysop's own file");
  for (const std::string& list : {web("index.html"), web("A1.html"), upload_list}) {
    EXPECT_TRUE(stdfs::is_regular_file(stdfs::symlink_status(list))) << list;
    EXPECT_EQ(stdfs::hard_link_count(list), 1u) << list;
  }
  EXPECT_NE(read_file(web("index.html")).find("<h1>"), std::string::npos);
}

// Runs -W 50 after a run at level 100 (whose B2.html the second run
// removes), killed at every write, rename and unlink of any of its threads
// in turn: every page left is the earlier run's or this run's, whole, and
// the run after it leaves what an uninterrupted run leaves. The number of
// kills.
int kill_at_every_call(KavobatWebTest& t) {
  t.kavobat({"-W", "100"});  // the pages of an earlier run, B2.html among them
  const Files before = t.web_files();
  EXPECT_TRUE(before.count("B2.html"));
  testing_support::Snapshot snap(stdfs::path(t.b.dir()).parent_path());
  t.kavobat({"-W", "50"});
  const Files after = t.web_files();
  EXPECT_FALSE(after.count("B2.html"));
  // strace counts the calls of each system call apart: each is stopped at
  // every one of its calls in turn.
  int kills = 0;
  for (const char* call : {"write", "pwrite64", "rename", "renameat", "renameat2", "unlink", "unlinkat", "mkdir"}) {
    for (int n = 1;; ++n) {
      snap.restore();
      const std::string when = "kill at " + std::string(call) + " " + std::to_string(n);
      auto stopped = testing_support::run_stopped(KAVOBAT_EXE, t.b.dir(), {"-W", "50"},
                                                  "signal=KILL:when=" + std::to_string(n), call,
                                                  testing_support::Tracing::every_thread);
      if (stopped.exit_code == 0) break;  // the run makes fewer such calls than n
      EXPECT_EQ(stopped.exit_code, -1) << when << ": " << stopped.out << stopped.err;
      if (stopped.exit_code != -1) return kills;
      ++kills;
      // Every page is the earlier run's or this run's, whole; a temporary
      // file may be left beside them.
      for (const auto& [name, bytes] : t.web_files()) {
        if (name.find(".kavo-") != std::string::npos) continue;
        const bool old_page = before.count(name) && before.at(name) == bytes;
        const bool new_page = after.count(name) && after.at(name) == bytes;
        EXPECT_TRUE(old_page || new_page) << when << ": " << name;
      }
      t.kavobat({"-W", "50"});
      EXPECT_EQ(t.web_files(), after) << "the run after a " << when;
    }
  }
  return kills;
}

TEST_F(KavobatWebTest, KilledAtEveryWriteRenameAndUnlinkLeavesWholePagesAndTheNextRunFinishes) {
  EXPECT_GE(kill_at_every_call(*this), 12);  // each page written and renamed, and more
}

// The same on a board whose pages are made on several threads, each page
// written by one of them into a file made, and then put in place, in order.
TEST_F(KavobatWebTest, KilledAtEveryCallWhilePagesAreMadeSideBySide) {
  b.reopen();
  for (int i = 0; i < 1200; ++i) {
    const std::string digits = std::to_string(i);
    b.add_file({.name = "F" + std::string(5 - digits.size(), '0') + digits + ".ZIP",
                .area = i % 3 == 0 ? "B2" : "A1", .description = {"Many files, line one", "and line two"},
                .on_disk = false});
  }
  b.close();
  EXPECT_GE(kill_at_every_call(*this), 12);
}

}  // namespace
