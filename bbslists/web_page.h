#pragma once
// An area's web page (or the uploads'), made and written whole by one
// thread: its head, a row for each of its files, its totals.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bbslists/list_file.h"
#include "bbslists/web_rows.h"
#include "platform/base/status.h"

namespace bbslists::web {

inline constexpr std::string_view kIndexPage = "index.html";
inline constexpr std::string_view kStyleSheet = "style.css";

// What a page of one area (or of the uploads) is, and what the index says of it.
struct AreaPage {
  std::string key;  // empty for the uploads
  std::string descr;
  std::string file_name;  // in Lists\Web
  std::int32_t online = 0, offline = 0;
  std::int64_t bytes = 0;
};

// A page to make: its area, the files it lists in the order of their rows
// (the on-line ones, then the off-line ones), and, once it is made, what
// its rows add up to and how writing it went.
struct PageWork {
  AreaPage facts;  // online and offline counted by the planner, bytes by the maker
  std::vector<std::int32_t> rows;
  RowTotals totals;
  platform::Status status;  // the first failure to write, which ended the page
  // The page's files for the search: the entries of search.json (web_search.h).
  std::size_t area_number = 0;  // the page's place among the areas the search knows
  std::string search_entries;
};

// What every page starts and ends with; `head` is more of the page's head
// (the index's links to its feed and its script).
void begin_page(std::string& o, std::string_view title_cp437, std::string_view head = {});
void end_page(std::string& o);

// Makes the page of `w` and writes it into `out` (text_unreported), for a
// thread that reports nothing: a failure to write ends the page, and is
// left in w.status.
void make_area_page(const Board& b, const FileFacts& facts, database::PDATE today, PageWork& w, ListFile& out);

}  // namespace bbslists::web
