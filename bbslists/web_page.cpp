#include "bbslists/web_page.h"

#include <algorithm>
#include <string>

#include "bbslists/html_text.h"
#include "bbslists/web_search.h"

namespace bbslists::web {
namespace {

// A page goes out in blocks of about this size, made in a text that each
// thread keeps from page to page.
constexpr std::size_t kBlock = 256 * 1024;
constexpr std::size_t kRowsAtATime = 64;

std::string& page_text() {
  thread_local std::string text;
  return text;
}

// Writes what is made so far; false once a write has failed.
bool put(std::string& text, PageWork& w, ListFile& out) {
  w.status = out.text_unreported(text);
  text.clear();
  return w.status.ok();
}

// The rows [begin, end) of the page, written a block at a time.
bool put_rows(const Board& b, const FileFacts& facts, database::PDATE today, PageWork& w, std::size_t begin,
              std::size_t end, std::string& o, ListFile& out) {
  for (std::size_t i = begin; i < end; i += kRowsAtATime) {
    append_rows(b, facts, w.rows, i, std::min(end, i + kRowsAtATime), today, o, w.totals);
    if (o.size() >= kBlock && !put(o, w, out)) return false;
  }
  return true;
}

}  // namespace

void begin_page(std::string& o, std::string_view title_cp437, std::string_view head) {
  o += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
  append_html(o, title_cp437);
  o += "</title>\n<link rel=\"stylesheet\" href=\"";
  o += kStyleSheet;
  o += "\">\n";
  o += head;
  o += "</head>\n<body>\n";
}

void end_page(std::string& o) { o += "</body>\n</html>\n"; }

void make_area_page(const Board& b, const FileFacts& facts, database::PDATE today, PageWork& w, ListFile& out) {
  std::string& o = page_text();
  o.clear();
  o.reserve(kBlock + kBlock / 4);
  const AreaPage& p = w.facts;
  const std::string heading = p.key.empty() ? p.descr : p.key + " " + p.descr;
  begin_page(o, heading + " - " + b.name);
  o += "<p class=\"nav\"><a href=\"";
  o += kIndexPage;
  o += "\">";
  append_html(o, b.name);
  o += "</a></p>\n<h1>";
  append_html(o, heading);
  o += "</h1>\n";
  const bool table = !w.rows.empty();
  if (table) {
    o += "<div class=\"wrap\"><table class=\"files\">\n<thead><tr><th>Name</th><th class=\"n\">Size</th><th>Date</th>"
         "<th class=\"n\">Downloads</th><th>Description</th></tr></thead>\n";
  }
  // The on-line files as they come, the off-line ones after them.
  const auto online = static_cast<std::size_t>(p.online);
  if (p.online > 0) o += "<tbody>\n";
  if (!put_rows(b, facts, today, w, 0, online, o, out)) return;
  if (p.online > 0) o += "</tbody>\n";
  if (p.offline > 0) {
    o += "<tbody class=\"off\">\n<tr><th colspan=\"5\">The following ";
    append_html(o, p.descr);
    o += " files are offline</th></tr>\n";
  }
  if (!put_rows(b, facts, today, w, online, w.rows.size(), o, out)) return;
  if (p.offline > 0) o += "</tbody>\n";
  if (table) o += "</table></div>\n";
  else o += "<p>No files.</p>\n";
  append_search_entries(b, w.rows, w.area_number, w.search_entries);
  o += "<p class=\"totals\">OnLine Files: " + std::to_string(p.online) +
       "<br>OffLine Files: " + std::to_string(p.offline) + "</p>\n";
  end_page(o);
  put(o, w, out);
}

}  // namespace bbslists::web
