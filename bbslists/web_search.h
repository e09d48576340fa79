#pragma once
// The search of the index page, which runs in the browser: search.json, a
// small index of every listed file, and search.js, which loads it when the
// search is first used and shows the files whose name, area and
// description hold every word typed. The pages work as well without it:
// the index's search form stays hidden until the script shows it, and the
// script writes every text as text, never as markup.
//
//   search.json  {"files":[[area, "NAME", "description"], ...],
//                 "areas":[["KEY", "description", "page"], ...]}
//
// `area` is the file's place in "areas" (the uploads' key is "UP"); a
// description's lines are joined by blanks, each run of blanks made one.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bbslists/web_page.h"
#include "bbslists/web_rows.h"

namespace bbslists::web {

inline constexpr std::string_view kSearchData = "search.json";
inline constexpr std::string_view kSearchScript = "search.js";

// What search.json starts with, before the first file's entry.
inline constexpr std::string_view kSearchDataStart = "{\"files\":[";

// Appends the entries of the files `records` of the area at place `area`,
// each begun by a comma and a line end (the first of the whole file's
// entries loses its comma where it is written).
void append_search_entries(const Board& b, const std::vector<std::int32_t>& records, std::size_t area,
                           std::string& out);

// The end of search.json: the areas of `pages`, in their order.
void append_search_areas(std::string& out, const std::vector<AreaPage>& pages);

// The index's search form (hidden) and the place of its results, and the
// line of the index's head that loads the script.
std::string_view search_form();
std::string_view search_head();

// The text of search.js.
std::string_view search_script();

}  // namespace bbslists::web
