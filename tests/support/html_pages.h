#pragma once
// Web pages read back by a real HTML5 parser (html5lib, through
// tests/scripts/html5_check.py) and by headless Chromium, for the tests of
// the web lists.

#include <unistd.h>

#include <map>
#include <set>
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

}  // namespace testing_support
