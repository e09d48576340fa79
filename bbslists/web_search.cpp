/*
 * Makes the parts of search.json and holds the fixed texts of the search: form, script line and
 * script. The file is kSearchDataStart, then the entries that make_area_page gathers for each
 * page, then the areas, which also close it. An entry names its area only by number, so the pages
 * given to append_search_areas must stand in the order of those numbers. In the browser the script
 * joins the two lists again.
 */
#include "bbslists/web_search.h"

#include "bbslists/html_text.h"
#include "database/records.h"

namespace bbslists::web {
namespace {

namespace db = database;

// A description for the search: its lines joined by blanks, each run of
// blanks made one (descriptions keep the columns of their text art).
std::string& joined_description(const Board& b, std::int32_t first) {
  // One text per thread, reused from call to call to spare allocations. The reference returned
  // holds good only until the same thread's next call, so the caller must use it at once.
  thread_local std::string text;
  text.clear();
  for_each_description_line(b, first, [](std::string_view line) {
    for (const char c : line) {
      // A zero byte counts as a blank. A blank is dropped at the very start or after another
      // blank, even one left by the line before: the lines "  A   B" and " c" come out as "A B c".
      const bool blank = c == ' ' || c == '\0';
      if (blank && (text.empty() || text.back() == ' ')) continue;
      text.push_back(blank ? ' ' : c);
    }
    // Keeps the last word of this line apart from the first of the next; the blank this leaves
    // after the last line is taken off below.
    if (!text.empty() && text.back() != ' ') text.push_back(' ');
  });
  if (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

void append_string(std::string& out, std::string_view cp437) {
  out.push_back('"');
  append_json(out, cp437);
  out.push_back('"');
}

// The ids search, q and found are the ones kScript looks up; if one is missing the script returns
// early and the form stays hidden.
constexpr std::string_view kForm =
    "<form id=\"search\" class=\"search\" role=\"search\" hidden>\n"
    "<label for=\"q\">Search every file</label>\n"
    "<input id=\"q\" name=\"q\" type=\"search\" autocomplete=\"off\" placeholder=\"A name or words of a "
    "description\">\n"
    "</form>\n<div id=\"found\" aria-live=\"polite\"></div>\n";

// With defer the script runs after the page is parsed, so it finds the form although it is loaded
// from the head.
constexpr std::string_view kHead = "<script src=\"search.js\" defer></script>\n";

// Typing calls show() at once, and load() calls it again when the data arrives, so words typed
// meanwhile still get their answer. Only one request is made; after a failure, failed stays set
// until the page is loaded anew. Status 0 is accepted because pages opened from disk report it.
// Words match anywhere in the lower-cased name, area key, area description and description, so
// "zip a1" finds a ZIP file of area A1. The count covers all hits, though the table stops at
// shownMost. A q in the page's address starts a search by itself.
constexpr std::string_view kScript = R"js(// The search of the file lists. search.json is loaded when the search is
// first used; a file is found when its name, area and description hold
// every word typed. Every text is put in as text, never as markup.
(function () {
  'use strict';
  var form = document.getElementById('search');
  var box = document.getElementById('q');
  var found = document.getElementById('found');
  if (!form || !box || !found || !window.XMLHttpRequest || !window.JSON) return;
  form.hidden = false;
  var files = null, loading = false, failed = false;
  var shownMost = 100;

  function load() {
    if (files || loading || failed) return;
    loading = true;
    var request = new XMLHttpRequest();
    request.open('GET', 'search.json');
    request.onload = function () {
      loading = false;
      try {
        if (request.status !== 200 && request.status !== 0) throw new Error('status ' + request.status);
        files = prepare(JSON.parse(request.responseText));
      } catch (e) {
        failed = true;
      }
      show();
    };
    request.onerror = function () {
      loading = false;
      failed = true;
      show();
    };
    request.send();
  }

  function prepare(data) {
    var areas = data.areas || [], list = [];
    (data.files || []).forEach(function (f) {
      var area = areas[f[0]] || ['', '', ''];
      list.push({name: f[1], description: f[2], area: area,
                 text: (f[1] + ' ' + area[0] + ' ' + area[1] + ' ' + f[2]).toLowerCase()});
    });
    return list;
  }

  function note(text) {
    var p = document.createElement('p');
    p.className = 'totals';
    p.textContent = text;
    found.appendChild(p);
  }

  function cell(row, className, text) {
    var td = row.insertCell();
    td.className = className;
    td.textContent = text;
    return td;
  }

  function table(hits) {
    var t = document.createElement('table');
    t.className = 'files found';
    var head = t.createTHead().insertRow();
    ['Name', 'Area', 'Description'].forEach(function (text) {
      var th = document.createElement('th');
      th.textContent = text;
      head.appendChild(th);
    });
    var body = t.createTBody();
    hits.slice(0, shownMost).forEach(function (f) {
      var row = body.insertRow();
      cell(row, 'f', f.name);
      var link = document.createElement('a');
      link.setAttribute('href', f.area[2]);
      link.textContent = f.area[1];
      cell(row, 'a', '').appendChild(link);
      cell(row, 'd', f.description);
    });
    var wrap = document.createElement('div');
    wrap.className = 'wrap';
    wrap.appendChild(t);
    return wrap;
  }

  function show() {
    var words = box.value.toLowerCase().split(/\s+/).filter(function (w) { return w.length > 0; });
    found.textContent = '';
    if (words.length === 0) return;
    if (failed) return note('The search could not be loaded.');
    if (!files) return note('Loading the search\u2026');
    var hits = files.filter(function (f) {
      return words.every(function (w) { return f.text.indexOf(w) >= 0; });
    });
    if (hits.length === 0) return note('No file found.');
    note(hits.length === 1 ? '1 file found.' : hits.length > shownMost
        ? hits.length + ' files found; the first ' + shownMost + ' are shown.' : hits.length + ' files found.');
    found.appendChild(table(hits));
  }

  box.addEventListener('focus', load);
  box.addEventListener('input', function () { load(); show(); });
  form.addEventListener('submit', function (e) { e.preventDefault(); load(); show(); });
  var asked = new URLSearchParams(window.location.search).get('q');
  if (asked) {
    box.value = asked;
    load();
    show();
  }
})();
)js";

}  // namespace

// Takes the same records as the page's rows, in the same order, and each must lie inside the file,
// since peek gives nullptr otherwise. File F.ZIP of area 3 described as "A tool" adds a comma, a
// line end and [3,"F.ZIP","A tool"].
void append_search_entries(const Board& b, const std::vector<std::int32_t>& records, std::size_t area,
                           std::string& out) {
  const std::string number = std::to_string(area);
  for (const std::int32_t r : records) {
    const db::FileRecordView f{b.files.peek(r)};
    out += ",\n[";
    out += number;
    out.push_back(',');
    append_string(out, f.FILENAM());
    out.push_back(',');
    append_string(out, joined_description(b, f.DESCRECNUM()));
    out.push_back(']');
  }
}

void append_search_areas(std::string& out, const std::vector<AreaPage>& pages) {
  // Closes the list of files that kSearchDataStart opened, so this must come after the last entry.
  out += "],\n\"areas\":[";
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const AreaPage& p = pages[i];
    // Here the comma is left off the first element directly, as the whole list is made in one
    // call.
    out += i == 0 ? "\n[" : ",\n[";
    // The key is part of the text the script searches, so typing "up" also finds the uploads.
    append_string(out, p.key.empty() ? std::string_view("UP") : std::string_view(p.key));
    out.push_back(',');
    append_string(out, p.descr);
    out.push_back(',');
    // The script sets this as the href of the area's link just as it stands.
    append_string(out, link_to(p.file_name));
    out.push_back(']');
  }
  out += "]}\n";
}

// These views are of constants that last as long as the program, so callers may keep them.
std::string_view search_form() { return kForm; }
std::string_view search_head() { return kHead; }
std::string_view search_script() { return kScript; }

}  // namespace bbslists::web
