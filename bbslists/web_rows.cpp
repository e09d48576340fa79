/*
 * Turns the board's mapped records into the HTML rows of an area page. One FileFacts pass fills
 * arrays indexed by record number; append_rows then takes each record's size and date from them,
 * adds to the totals and appends the row, following the description chain as it goes. The text
 * goes straight onto the caller's string, so the caller decides when a block is written out and
 * cleared.
 */
#include "bbslists/web_rows.h"

#include <algorithm>
#include <string>

#include "bbslists/file_list.h"
#include "bbslists/html_text.h"
#include "bbslists/web_lists.h"
#include "database/records.h"
#include "database/utilpak.h"

namespace bbslists::web {
namespace {

namespace db = database;

// The lines of a description chain.
void append_description(const Board& b, std::int32_t first, std::string& out) {
  // The break goes before the second and later lines, so a chain of A and B gives A<br>B with none
  // left over at the end.
  bool later = false;
  for_each_description_line(b, first, [&](std::string_view line) {
    if (later) out += "<br>";
    later = true;
    append_html(out, line);
  });
}

// The digits of a count, without a string of their own.
void append_number(std::string& out, unsigned value) {
  // Ten digits hold the largest 32-bit value, so twelve are enough. The digits are filled in from
  // the end: 305 stores 5, then 0, then 3.
  char text[12];
  char* end = text + sizeof text;
  char* p = end;
  do {
    *--p = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  out.append(p, static_cast<std::size_t>(end - p));
}

// One file's row of an area page.
void append_row(const Board& b, db::FileRecordView f, std::string& o) {
  // The five cells must keep the order of the table head that make_area_page writes.
  o += "<tr><td class=\"f\">";
  append_html(o, f.FILENAM());
  o += "</td><td class=\"n\">";
  append_size(o, f.SIZE());
  o += "</td><td class=\"t\">";
  append_date(o, f.DATEKEY());
  o += "</td><td class=\"n\">";
  append_number(o, f.NUMOFDL());
  o += "</td><td class=\"d\">";
  append_description(b, f.DESCRECNUM(), o);
  o += "</td></tr>\n";
}

}  // namespace

RecordImage::RecordImage(storage::DATAFILE& f, int length)
    : file_(f), length_(static_cast<std::size_t>(length)), records_(storage::FILELEN(f)), map_(storage::map_records(f, platform::fs::MapPages::at_once)) {}

const std::uint8_t* RecordImage::at(std::int32_t r) {
  if (const std::uint8_t* p = peek(r)) return p;
  // The pointer handed out here is into scratch_, so the next call with a number outside the file
  // overwrites its bytes.
  scratch_.resize(length_);
  storage::GETREC(file_, r, scratch_.data());
  return scratch_.data();
}

FileFacts::FileFacts(Board& b) : records_(b.files.records()) {
  // At least one element, so that slot 0 exists even for an empty file and record numbers index
  // the arrays directly.
  const auto n = static_cast<std::size_t>(std::max(records_, 1));
  online_.assign(n, 0);
  date_.assign(n, 0);
  bytes_.assign(n, 0);
  for (std::int32_t r = 1; r < records_; ++r) {
    const auto at = static_cast<std::size_t>(r);
    const db::FileRecordView f{b.files.peek(r)};
    if (f.ONLINE() != 'Y' && f.ONLINE() != 'N') continue;
    online_[at] = f.ONLINE();
    date_[at] = f.DATEKEY();
    bytes_[at] = db::ASTR2INT(f.SIZE());
  }
}

void append_rows(const Board& b, const FileFacts& facts, const std::vector<std::int32_t>& records, std::size_t begin,
                 std::size_t end, db::PDATE today, std::string& out, RowTotals& totals) {
  for (std::size_t i = begin; i < end; ++i) {
    detail::prefetch(b, records, i);  // an area's records lie all over the files
    const std::int32_t r = records[i];
    const db::FileRecordView f{b.files.peek(r)};
    // Record 0 fails has(), so its size is read from the bytes themselves and it never enters the
    // newest files.
    if (facts.has(r)) {
      totals.bytes += facts.bytes(r);
      // If kNewestDays were 30 and today 30100, a file dated 30070 would count and one dated 30069
      // would not. A date after today counts too.
      if (facts.date(r) + kNewestDays >= today) totals.newest.push_back({facts.date(r), 0, r});
    } else {
      totals.bytes += db::ASTR2INT(f.SIZE());
    }
    append_row(b, f, out);
  }
}

void append_date(std::string& out, db::PDATE date) {
  std::uint16_t y = 0, m = 0, d = 0;
  db::UNPACKDATE(date, y, m, d);
  const auto digits = [&](unsigned v, int n) {
    char text[4];
    // Fills from the right and pads with zeros: 7 in two places gives 07. Digits beyond n are
    // dropped, and n may not exceed the four places of the buffer.
    for (int i = n - 1; i >= 0; --i, v /= 10) text[i] = static_cast<char>('0' + v % 10);
    out.append(text, static_cast<std::size_t>(n));
  };
  digits(y, 4);
  out.push_back('-');
  digits(m, 2);
  out.push_back('-');
  digits(d, 2);
}

std::string_view first_description_line(const Board& b, std::int32_t first) {
  // A number of 0 or less means no description; without this test 0 would read the header as a
  // line.
  const std::uint8_t* line = first > 0 ? b.descs.peek(first) : nullptr;
  return line == nullptr ? std::string_view() : db::DescRecordView{line}.DESCR();
}

}  // namespace bbslists::web
