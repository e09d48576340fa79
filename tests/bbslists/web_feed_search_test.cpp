// What the web lists give a caller beyond the pages: the Atom feed of the
// new files (read back by an XML parser and checked against Atom's rules),
// the search's index (read back as JSON) and the search itself in headless
// Chromium, the board's name from the BBS's configuration, and the pages
// in a directory of the sysop's choosing (KAVOBAT -W level directory).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>

#include "bbslists/web_lists.h"
#include "database/dateunit.h"
#include "database/record_io.h"
#include "tests/bbslists/session_fixture.h"
#include "tests/support/crash_support.h"
#include "tests/support/html_pages.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace bbslists {
namespace {

using testing_support::Board;
using testing_support::BoardSession;
using testing_support::read_file;
using testing_support::write_file;
namespace stdfs = std::filesystem;
using Rows = std::vector<std::string>;

// What web_data_check.py printed, by its first word.
std::map<std::string, Rows> checked(const std::string& mode, const std::string& path) {
  testing_support::ProgramRun run = testing_support::run_program(
      "/usr/bin/python3", KAVO_SOURCE_DIR, {}, {KAVO_SOURCE_DIR "/tests/scripts/web_data_check.py", mode, path});
  std::map<std::string, Rows> out;
  EXPECT_EQ(run.exit_code, 0) << run.err;
  for (const std::string& line : run.lines()) {
    const std::size_t blank = line.find(' ');
    out[line.substr(0, blank)].push_back(blank == std::string::npos ? "" : line.substr(blank + 1));
  }
  return out;
}

// Download areas A1 (level 10) and B2 (level 100, above the level used),
// uploads; today 20 December 2026.
class WebExtras : public ::testing::Test {
 protected:
  void SetUp() override {
    b.add_area("A1", 10);
    b.add_area("B2", 100);
    b.reopen();
    describe(1, "Tools & <\"Utils\">");
    describe(2, "Secret");
    b.add_file({.name = "ZED.ZIP", .area = "A1", .size = 12345, .year = 2026, .month = 12, .day = 18,
                .description = {"\xC9\xCD\xCD\xBB box   with \"quotes\" ", "and a back\\slash"}});
    b.add_file({.name = "A&B.ZIP", .area = "A1", .year = 2026, .month = 12, .day = 18,
                .description = {"Tom & Jerry's <game>"}});
    b.add_file({.name = "OLD.ZIP", .area = "A1", .description = {"Far too old for the feed"}, .online = 'N'});
    b.add_file({.name = "HIDDEN.ZIP", .area = "B2", .year = 2026, .month = 12, .day = 20,
                .description = {"Not for everyone"}});
    b.add_file({.name = "NEW.ZIP", .area = "", .size = 2000, .year = 2026, .month = 12, .day = 19,
                .description = {"Just uploaded"}});
    b.close();
    stdfs::create_directory(b.path("Lists"));
  }
  void describe(std::int32_t r, const std::string& descr) {
    database::AREADATATYPE a;
    database::get_record(b.db().areas, r, a);
    a.DESCR = descr;
    database::put_record(b.db().areas, r, a);
  }
  std::string web(const std::string& name) const { return b.path("Lists/Web/" + name); }
  void write(const std::string& level = "50", const std::string& dir = "") {
    BoardSession bs(b);
    ::testing::internal::CaptureStdout();
    write_web_lists(bs.session(), level, database::PACKEDDATE(2026, 12, 20), dir);
    ::testing::internal::GetCapturedStdout();
    b.close();
  }
  Board b;
};

TEST_F(WebExtras, TheFeedIsValidAtomOfTheIndexsNewestFiles) {
  write();
  const std::map<std::string, Rows> feed = checked("atom", web("new.xml"));
  EXPECT_EQ(feed.count("ERROR"), 0u) << feed.at("ERROR")[0];
  ASSERT_EQ(feed.at("FEED").size(), 1u);
  std::istringstream head(feed.at("FEED")[0]);
  std::string title, updated, id;
  std::getline(head, title, '\t');
  std::getline(head, updated, '\t');
  std::getline(head, id);
  EXPECT_EQ(title, "File lists: new files");
  EXPECT_EQ(updated, "2026-12-19T00:00:00Z");  // its newest file's day: a run finding nothing new writes it again
  EXPECT_EQ(id.substr(0, 9), "urn:uuid:");
  // Newest first, a day's files in the order of their pages, as the index
  // has them; each with its area, size, date and every description line.
  EXPECT_EQ(feed.at("ENTRY"),
            (Rows{"NEW.ZIP\t2026-12-19T00:00:00Z\tUP\tuploads.html\tNEW.ZIP in UP Uploads | 2,000 bytes, 2026-12-19 | "
                  "Just uploaded",
                  "A&B.ZIP\t2026-12-18T00:00:00Z\tA1\tA1.html\tA&B.ZIP in A1 Tools & <\"Utils\"> | 1,000 bytes, "
                  "2026-12-18 | Tom & Jerry's <game>",
                  "ZED.ZIP\t2026-12-18T00:00:00Z\tA1\tA1.html\tZED.ZIP in A1 Tools & <\"Utils\"> | 12,345 bytes, "
                  "2026-12-18 | \u2554\u2550\u2550\u2557 box   with \"quotes\"  | and a back\\slash"}));
  const std::string index = read_file(web("index.html"));
  EXPECT_LT(index.find("NEW.ZIP"), index.find("A&amp;B.ZIP"));
  EXPECT_LT(index.find("A&amp;B.ZIP"), index.find("ZED.ZIP"));
  EXPECT_NE(index.find("<link rel=\"alternate\" type=\"application/atom+xml\" title=\"File lists: new files\" "
                       "href=\"new.xml\">"),
            std::string::npos);
  // The same run again: the same feed, byte for byte (the same identities).
  const std::string first = read_file(web("new.xml"));
  write();
  EXPECT_EQ(read_file(web("new.xml")), first);
}

TEST_F(WebExtras, AFeedWithoutNewFilesIsValidAndDatedToday) {
  write("-1");  // no area and no uploads
  const std::map<std::string, Rows> feed = checked("atom", web("new.xml"));
  EXPECT_EQ(feed.count("ERROR"), 0u) << feed.at("ERROR")[0];
  EXPECT_EQ(feed.count("ENTRY"), 0u);
  ASSERT_EQ(feed.at("FEED").size(), 1u);
  EXPECT_NE(feed.at("FEED")[0].find("\t2026-12-20T00:00:00Z\t"), std::string::npos) << feed.at("FEED")[0];
}

TEST_F(WebExtras, TheSearchIndexHoldsEveryListedFileOnce) {
  write();
  const std::map<std::string, Rows> index = checked("json", web("search.json"));
  EXPECT_EQ(index.count("ERROR"), 0u) << index.at("ERROR")[0];
  EXPECT_EQ(index.at("FILE"),
            (Rows{"A1\tA&B.ZIP\tTom & Jerry's <game>\tA1.html",
                  "A1\tZED.ZIP\t\u2554\u2550\u2550\u2557 box with \"quotes\" and a back\\slash\tA1.html",
                  "A1\tOLD.ZIP\tFar too old for the feed\tA1.html",  // off line, and listed
                  "UP\tNEW.ZIP\tJust uploaded\tuploads.html"}));
  const std::string text = read_file(web("search.json"));
  EXPECT_EQ(text.find("HIDDEN"), std::string::npos);
  EXPECT_EQ(text.find("Secret"), std::string::npos);
}

TEST_F(WebExtras, TheBoardsNameFromTheBbsConfigurationBeforeTheHeader) {
  write_file(b.path("Lists/AllFiles.Hdr"), "\xCD\xCD The Header Board \xCD\xCD\r\n");
  const auto pascal = [](std::string_view t) { return std::string(1, static_cast<char>(t.size())) + std::string(t); };
  std::string ra(3186, '\0'), qbbs(2084, '\0');
  ra.replace(1258, 19, pascal("Zod's <RA> Board!!"));
  qbbs.replace(1479, 15, pascal("Quick & Dirty!"));
  const struct {
    std::string config_ra, quick_cfg, name;
  } cases[] = {
      {"", "", "The Header Board"},
      {ra, "", "Zod&#39;s &lt;RA&gt; Board!!"},
      {ra, qbbs, "Quick &amp; Dirty!"},  // QuickBBS's, as the BBS's own programs choose it
      {std::string(3186, '\0'), "", "The Header Board"},  // a configuration without a name
  };
  for (const auto& c : cases) {
    for (const auto& [file, bytes] : {std::pair{"Config.RA", c.config_ra}, std::pair{"QuickCfg.DAT", c.quick_cfg}}) {
      if (bytes.empty()) stdfs::remove(b.bbs_dir() + "/" + file);
      else write_file(b.bbs_dir() + "/" + file, bytes);
    }
    write();
    EXPECT_NE(read_file(web("index.html")).find("<h1>" + c.name + "</h1>"), std::string::npos) << c.name;
    EXPECT_NE(read_file(web("A1.html")).find("<title>A1 Tools &amp; &lt;&quot;Utils&quot;&gt; - " + c.name),
              std::string::npos)
        << c.name;
  }
}

// -W level directory: the pages where the web server looks, and nothing in
// Lists\Web; the parameter after the level is taken only when it is no option.
TEST_F(WebExtras, KavobatWritesThePagesIntoTheDirectoryGiven) {
  testing_support::TempDir site;
  const std::string www = site / "www";
  stdfs::create_directory(www);
  const std::string victim = site / "VICTIM.TXT";
  write_file(victim, "the sysop's own file");
  for (const char* temp : {"new.xml.kavo-new", "search.json.kavo-new", "search.js.kavo-new"}) {
    stdfs::create_symlink(victim, www + "/" + temp);
  }
  testing_support::ProgramRun run =
      testing_support::run_program(KAVOBAT_EXE, b.dir(), {}, {"-W", "50", www, "-L", "10", "-W", "0"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.lines(), (Rows{"Hold on, work in process", "-W", "Produce web lists", "Tools & <\"Utils\">", "-L",
                               "Produce AllFiles List", "Tools & <\"Utils\">", "-W", "Produce web lists"}));
  EXPECT_EQ(read_file(victim), "the sysop's own file");
  Rows names;
  for (const auto& e : stdfs::directory_iterator(www)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (Rows{"A1.html", "index.html", "new.xml", "search.js", "search.json", "style.css", "uploads.html"}));
  for (const std::string& n : names) EXPECT_TRUE(stdfs::is_regular_file(stdfs::symlink_status(www + "/" + n))) << n;
  EXPECT_TRUE(stdfs::exists(b.path("Lists/AllFiles.Lst")));
  EXPECT_FALSE(stdfs::exists(web("A1.html")));  // the -W 0 after them wrote Lists\Web, with the uploads only
  EXPECT_TRUE(stdfs::exists(web("uploads.html")));
}

// Every file of `dir` by name, with its bytes.
std::map<std::string, std::string> files_in(const std::string& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : stdfs::directory_iterator(dir)) out[e.path().filename().string()] = read_file(e.path().string());
  return out;
}

// -W 50 into the sysop's directory after a run at level 100 there, killed at
// every write, rename, unlink and mkdir of any of its threads in turn: each
// page, the feed and the search's files are the earlier run's or this
// run's, whole, and the run after it leaves what an uninterrupted run leaves.
TEST_F(WebExtras, KilledAnywhereTheDirectoryGivenHoldsWholeFilesAndTheNextRunFinishes) {
  const std::string root = stdfs::path(b.dir()).parent_path().string();
  const std::string www = root + "/www";
  const auto kavobat = [&](const std::string& level) {
    testing_support::ProgramRun run = testing_support::run_program(KAVOBAT_EXE, b.dir(), {}, {"-W", level, www});
    EXPECT_EQ(run.exit_code, 0) << run.err;
  };
  kavobat("100");
  const std::map<std::string, std::string> before = files_in(www);
  ASSERT_TRUE(before.count("B2.html"));
  testing_support::Snapshot snap(root);
  kavobat("50");
  const std::map<std::string, std::string> after = files_in(www);
  ASSERT_FALSE(after.count("B2.html"));
  ASSERT_NE(after.at("new.xml"), before.at("new.xml"));  // the feed changes too: HIDDEN.ZIP goes
  ASSERT_NE(after.at("search.json"), before.at("search.json"));
  int kills = 0;
  for (const char* call : {"write", "rename", "renameat", "renameat2", "unlink", "unlinkat", "mkdir"}) {
    for (int n = 1;; ++n) {
      snap.restore();
      const std::string when = "kill at " + std::string(call) + " " + std::to_string(n);
      testing_support::ProgramRun stopped =
          testing_support::run_stopped(KAVOBAT_EXE, b.dir(), {"-W", "50", www}, "signal=KILL:when=" + std::to_string(n),
                                       call, testing_support::Tracing::every_thread);
      if (stopped.exit_code == 0) break;  // fewer such calls than n
      ASSERT_EQ(stopped.exit_code, -1) << when << ": " << stopped.out << stopped.err;
      ++kills;
      for (const auto& [name, bytes] : files_in(www)) {
        if (name.find(".kavo-") != std::string::npos) continue;  // a temporary file may be left
        const bool old_file = before.count(name) && before.at(name) == bytes;
        const bool new_file = after.count(name) && after.at(name) == bytes;
        EXPECT_TRUE(old_file || new_file) << when << ": " << name;
      }
      kavobat("50");
      EXPECT_TRUE(files_in(www) == after) << "the run after a " << when;
    }
  }
  EXPECT_GE(kills, 16);  // every page, the feed and the search's two files written and renamed, and more
}

// The search in a browser: the index loaded into a frame of a page of the
// test's own, whose script types into the search box as a caller would and
// reads back what the page shows.
struct Searched {
  std::string first_note;  // what the page shows at once (the index is not loaded before the first use)
  Rows rows;               // the rows of the results' table, cells joined by tabs
  std::string note;        // the line above them
  int document_width = -1, widest_overflow = -1;
};

Searched search_in_chromium(const std::string& index, const std::string& typed, int width) {
  testing_support::TempDir dir;
  write_file(dir / "type.html",
             "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body style=\"margin:0\">\n"
             "<iframe id=\"page\" style=\"border:0;display:block;width:" + std::to_string(width) +
                 "px;height:800px\" src=\"file://" + index + "\"></iframe>\n<pre id=\"out\">not searched</pre>\n"
             "<script>\n"
             "const frame = document.getElementById('page');\n"
             "frame.addEventListener('load', () => {\n"
             "  const doc = frame.contentDocument, w = frame.contentWindow;\n"
             "  const box = doc.getElementById('q');\n"
             "  box.focus();\n"
             "  box.value = " + std::string("'") + typed + "';\n"
             "  box.dispatchEvent(new w.Event('input'));\n"
             "  const first = doc.getElementById('found').textContent;\n"
             "  let tries = 0;\n"
             "  const look = () => {\n"
             "    const found = doc.getElementById('found');\n"
             "    const note = found.querySelector('p');\n"
             "    if ((!note || note.textContent.startsWith('Loading')) && ++tries < 100) return setTimeout(look, 20);\n"
             "    let widest = 0;\n"
             "    for (const e of doc.querySelectorAll('*')) {\n"
             "      const x = w.getComputedStyle(e).overflowX;\n"
             "      if (x === 'auto' || x === 'scroll') widest = Math.max(widest, e.scrollWidth - e.clientWidth);\n"
             "    }\n"
             "    const lines = ['FIRST ' + first, 'NOTE ' + (note ? note.textContent : ''),\n"
             "                   'WIDTHS ' + doc.documentElement.scrollWidth + ' ' + widest];\n"
             "    for (const r of found.querySelectorAll('tbody tr'))\n"
             "      lines.push('ROW ' + Array.from(r.cells, c => c.textContent).join('\\t'));\n"
             "    document.getElementById('out').textContent = lines.join('\\n');\n"
             "  };\n"
             "  look();\n"
             "});\n</script>\n</body></html>\n");
  testing_support::ProgramRun run = testing_support::run_chromium(
      {"--window-size=" + std::to_string(width) + ",900", "--allow-file-access-from-files",
       "--virtual-time-budget=10000", "--dump-dom", "file://" + (dir / "type.html")});
  Searched s;
  const std::string marker = "<pre id=\"out\">";
  const std::size_t at = run.out.find(marker);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  if (at == std::string::npos) return s;
  std::istringstream text(run.out.substr(at + marker.size(), run.out.find("</pre>", at) - at - marker.size()));
  for (std::string line; std::getline(text, line);) {
    std::istringstream words(line);
    std::string tag;
    words >> tag;
    if (tag == "FIRST") s.first_note = line.substr(6);
    else if (tag == "NOTE") s.note = line.substr(5);
    else if (tag == "WIDTHS") words >> s.document_width >> s.widest_overflow;
    else if (tag == "ROW") s.rows.push_back(line.substr(4));
  }
  return s;
}

// The browser's text of the DOM holds "&amp;" for "&"; the test compares
// the texts, which it unescapes as few as the rows hold.
std::string unescaped(std::string text) {
  for (const auto& [from, to] : {std::pair{"&lt;", "<"}, std::pair{"&gt;", ">"}, std::pair{"&amp;", "&"}}) {
    for (std::size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, std::strlen(from), to);
  }
  return text;
}

TEST_F(WebExtras, TheSearchFindsEveryWordTypedInABrowserOnAPhoneToo) {
  if (!stdfs::exists("/usr/bin/chromium")) GTEST_SKIP() << "chromium is not installed (scripts/setup.sh installs it)";
  write();
  for (const int width : {1024, 390}) {
    const Searched box = search_in_chromium(web("index.html"), "BOX quotes", width);
    EXPECT_EQ(box.first_note, "Loading the search\u2026") << width;  // nothing loaded until the search is used
    EXPECT_EQ(unescaped(box.note), "1 file found.") << width;
    ASSERT_EQ(box.rows.size(), 1u) << width;
    EXPECT_EQ(unescaped(box.rows[0]),
              "ZED.ZIP\tTools & <\"Utils\">\t\u2554\u2550\u2550\u2557 box with \"quotes\" and a back\\slash")
        << width;
    EXPECT_GT(box.document_width, 0) << width;
    EXPECT_LE(box.document_width, width) << width;
    EXPECT_EQ(box.widest_overflow, 0) << width;
  }
  // An area's name finds its files; a markup-like text is shown as text.
  const Searched area = search_in_chromium(web("index.html"), "utils <game>", 390);
  ASSERT_EQ(area.rows.size(), 1u);
  EXPECT_EQ(unescaped(area.rows[0]), "A&B.ZIP\tTools & <\"Utils\">\tTom & Jerry's <game>");
  const Searched none = search_in_chromium(web("index.html"), "floppy disk", 390);
  EXPECT_EQ(none.note, "No file found.");
  EXPECT_TRUE(none.rows.empty());
  const Searched every = search_in_chromium(web("index.html"), "zip", 390);
  EXPECT_EQ(every.note, "4 files found.");
  EXPECT_EQ(every.rows.size(), 4u);
}

// Without its script the index is as it was: the search form stays hidden,
// the areas' links are there. (The index is loaded into a frame that may
// run no script, in a page of the test's own that reads it.)
TEST_F(WebExtras, WithoutJavaScriptTheSearchStaysHidden) {
  if (!stdfs::exists("/usr/bin/chromium")) GTEST_SKIP() << "chromium is not installed (scripts/setup.sh installs it)";
  write();
  for (const auto& [frame, shown] : {std::pair{"sandbox=\"allow-same-origin\"", "FORM none LINKS 4"},
                                     std::pair{"", "FORM block LINKS 4"}}) {  // and with its script, shown
    testing_support::TempDir dir;
    write_file(dir / "plain.html",
               "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>\n"
               "<iframe id=\"page\" " + std::string(frame) + " src=\"file://" + web("index.html") + "\"></iframe>\n"
               "<pre id=\"out\">not read</pre>\n<script>\n"
               "const frame = document.getElementById('page');\n"
               "frame.addEventListener('load', () => {\n"
               "  const doc = frame.contentDocument;\n"
               "  document.getElementById('out').textContent = 'FORM ' +\n"
               "      frame.contentWindow.getComputedStyle(doc.getElementById('search')).display +\n"
               "      ' LINKS ' + doc.querySelectorAll('a[href=\"A1.html\"]').length;\n"
               "});\n</script>\n</body></html>\n");
    testing_support::ProgramRun run = testing_support::run_chromium(
        {"--allow-file-access-from-files", "--dump-dom", "file://" + (dir / "plain.html")});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.out.find("<pre id=\"out\">" + std::string(shown) + "</pre>"), std::string::npos) << run.out;
  }
}

}  // namespace
}  // namespace bbslists
