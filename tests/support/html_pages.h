#pragma once
// Web pages read back by a real HTML5 parser (html5lib, through
// tests/scripts/html5_check.py) and by headless Chromium, for the tests of
// the web lists.

#include <unistd.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace testing_support {

// What the parser made of one page.
struct ParsedPage {
  std::vector<std::string> errors;  // parse errors; none on a valid page
  std::string title;
  std::set<std::string> elements;
  std::vector<std::string> links;  // href and src values
  std::vector<std::string> rows;   // each table row, its cells' texts joined by tabs
  std::vector<std::string> texts;  // h1, h2 and p
};

// Parses every page in one run of the checker, keyed by path. A checker that
// does not run gives an error on every page.
inline std::map<std::string, ParsedPage> parse_pages(const std::string& source_dir,
                                                     const std::vector<std::string>& paths) {
  std::vector<std::string> args = {source_dir + "/tests/scripts/html5_check.py"};
  args.insert(args.end(), paths.begin(), paths.end());
  ProgramRun run = run_program("/usr/bin/python3", source_dir, {}, args);
  std::map<std::string, ParsedPage> pages;
  ParsedPage* page = nullptr;
  for (const std::string& line : run.lines()) {
    const std::size_t blank = line.find(' ');
    const std::string tag = line.substr(0, blank);
    const std::string rest = blank == std::string::npos ? "" : line.substr(blank + 1);
    if (tag == "PAGE") page = &pages[rest];
    if (page == nullptr) continue;
    if (tag == "ERROR") page->errors.push_back(rest);
    else if (tag == "TITLE") page->title = rest;
    else if (tag == "ELEMENT") page->elements.insert(rest);
    else if (tag == "LINK") page->links.push_back(rest.substr(rest.find(' ') + 1));
    else if (tag == "ROW") page->rows.push_back(rest);
    else if (tag == "TEXT") page->texts.push_back(rest);
  }
  if (run.exit_code != 0) {
    for (const std::string& p : paths) pages[p].errors.push_back("checker failed: " + run.err);
  }
  return pages;
}

// Headless Chromium on a fresh profile, nothing fetched but the page.
inline ProgramRun run_chromium(const std::vector<std::string>& args) {
  TempDir profile;
  std::vector<std::string> all = {"--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                                  "--disable-background-networking", "--disable-component-update", "--disable-sync",
                                  "--user-data-dir=" + profile.path()};
  if (geteuid() == 0) all.push_back("--no-sandbox");  // the sandbox refuses to start as root
  all.insert(all.end(), args.begin(), args.end());
  return run_program("/usr/bin/chromium", profile.path(), {{"HOME", profile.path()}}, all);
}

// How a page lays out in headless Chromium on a screen `width` CSS pixels
// wide and `height` high: the width of the page's document (its
// documentElement's scrollWidth), and how far the widest box of the page
// that scrolls sideways (overflow-x auto or scroll) runs past its own width;
// -1 for each when the page could not be measured. The page is loaded as it
// is into a frame of that size in a wrapper page of the test's own, whose
// script reads the frame's document (the system's pages hold no script);
// --allow-file-access-from-files lets one file page read another.
struct PageWidths {
  int document = -1;
  int widest_overflow = -1;
};
inline PageWidths page_widths(const std::string& page_path, int width, int height) {
  TempDir dir;
  const std::string size = "width:" + std::to_string(width) + "px;height:" + std::to_string(height) + "px";
  write_file(dir / "measure.html",
             "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body style=\"margin:0\">\n"
             "<iframe id=\"page\" style=\"border:0;display:block;" + size + "\" src=\"file://" + page_path +
             "\"></iframe>\n<pre id=\"widths\">not measured</pre>\n<script>\n"
             "const frame = document.getElementById('page');\n"
             "frame.addEventListener('load', () => {\n"
             "  const doc = frame.contentDocument;\n"
             "  let widest = 0;\n"
             "  for (const e of doc.querySelectorAll('*')) {\n"
             "    const x = frame.contentWindow.getComputedStyle(e).overflowX;\n"
             "    if (x === 'auto' || x === 'scroll') widest = Math.max(widest, e.scrollWidth - e.clientWidth);\n"
             "  }\n"
             "  document.getElementById('widths').textContent =\n"
             "      'WIDTHS ' + doc.documentElement.scrollWidth + ' ' + widest;\n"
             "});\n</script>\n</body></html>\n");
  ProgramRun run = run_chromium({"--window-size=" + std::to_string(width) + "," + std::to_string(height),
                                 "--allow-file-access-from-files", "--dump-dom", "file://" + (dir / "measure.html")});
  PageWidths widths;
  const std::string marker = "<pre id=\"widths\">";
  const std::size_t at = run.out.find(marker);
  if (run.exit_code != 0 || at == std::string::npos) return widths;
  std::istringstream text(run.out.substr(at + marker.size(), run.out.find("</pre>", at) - at - marker.size()));
  std::string word;
  PageWidths read;
  if (text >> word >> read.document >> read.widest_overflow && word == "WIDTHS") widths = read;
  return widths;
}

}  // namespace testing_support
