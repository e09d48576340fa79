#include "bbslists/web_lists.h"

#include <algorithm>
#include <string>
#include <vector>

#include "bbslists/file_list.h"
#include "bbslists/html_text.h"
#include "bbslists/list_file.h"
#include "bbslists/list_paths.h"
#include "database/db_files.h"
#include "database/key_edits.h"
#include "database/program_dir.h"
#include "database/record_io.h"
#include "database/utilpak.h"
#include "platform/console/console.h"
#include "platform/fs/fs_ops.h"
#include "platform/fs/read_map.h"
#include "platform/fs/run_time_error.h"
#include "platform/fs/text_file.h"
#include "storage/data_file.h"

namespace bbslists {
namespace {

namespace db = database;
namespace fs = platform::fs;

constexpr std::string_view kWebDir = "Web";
constexpr std::string_view kIndexPage = "index.html";
constexpr std::string_view kUploadsPage = "uploads.html";
constexpr std::string_view kStyleSheet = "style.css";
constexpr std::string_view kDefaultTitle = "File lists";
constexpr std::size_t kBoardNameMax = 80;
constexpr std::size_t kFlushAt = 1 << 16;

// Small, and enough for a phone: the tables scroll sideways inside their
// box, descriptions wrap and keep the columns of their text art.
constexpr std::string_view kStyle =
    "body{font-family:system-ui,sans-serif;margin:0 auto;max-width:72rem;padding:.5rem;line-height:1.35;"
    "color:#1d1d1d;background:#fbfbf8}\n"
    "h1{font-size:1.4rem;margin:.5rem 0}\n"
    "h2{font-size:1.15rem;margin:1.2rem 0 .4rem}\n"
    ".wrap{overflow-x:auto}\n"
    "table{border-collapse:collapse;width:100%}\n"
    "th,td{padding:.2rem .45rem;border-bottom:1px solid #d8d8d0;text-align:left;vertical-align:top}\n"
    "thead th{background:#e8e8e0}\n"
    ".n{text-align:right;white-space:nowrap}\n"
    ".f,.t{white-space:nowrap}\n"
    ".d{font-family:ui-monospace,monospace;white-space:pre-wrap;overflow-wrap:anywhere;min-width:14rem}\n"
    "tbody.off td{color:#6b6b6b}\n"
    "tbody.off th{font-weight:normal;font-style:italic;padding-top:.9rem}\n"
    ".nav,.totals{color:#555}\n"
    // On a phone a file takes two lines: its facts, then its description
    // across the whole width.
    "@media (max-width:40rem){.files thead tr{background:#e8e8e0}.files tr{display:grid;grid-template-columns:1fr auto auto auto;column-gap:.6rem;"
    "border-bottom:1px solid #d8d8d0}.files th,.files td{border:0}.files .d,.files th:last-child,"
    ".files tbody.off th{grid-column:1/-1;min-width:0}}\n";

// A record file's records as bytes, mapped in one piece: the pages go
// through every file record and description line of the board, which the
// file's own pages give far sooner than a read per record.
class RecordImage {
 public:
  RecordImage(storage::DATAFILE& f, int length)
      : file_(f), length_(static_cast<std::size_t>(length)), records_(storage::FILELEN(f)), map_(storage::map_records(f)) {}
  std::int32_t records() const { return records_; }  // FILELEN, the header included
  // The bytes of record r (the header too, read as a record); a number
  // outside the file goes to the storage layer, whose fatal report names it
  // as a list writer's read would.
  const std::uint8_t* at(std::int32_t r) {
    if (const std::uint8_t* p = peek(r)) return p;
    scratch_.resize(length_);
    storage::GETREC(file_, r, scratch_.data());
    return scratch_.data();
  }
  // The same, or nullptr for a number outside the file (no report).
  const std::uint8_t* peek(std::int32_t r) const {
    if (r < 0 || r >= records_) return nullptr;
    return map_.bytes().data() + static_cast<std::size_t>(r) * length_;
  }

 private:
  storage::DATAFILE& file_;
  std::size_t length_;
  std::int32_t records_ = 0;
  platform::fs::ReadMap map_;  // the header included: record r at r * length
  std::vector<std::uint8_t> scratch_;
};

struct Board {
  RecordImage files;
  RecordImage descs;
  std::string name;
  // For the prefetch of the text lists: a record's bytes, or nullptr.
  const std::uint8_t* file(std::int32_t r) const { return r >= 1 ? files.peek(r) : nullptr; }
  const std::uint8_t* desc(std::int32_t d) const { return d >= 1 ? descs.peek(d) : nullptr; }
};

// The lines of a description chain, within the bounds a walk on disk keeps
// (a link out of the file, or a chain longer than the file, ends it).
void append_description(Board& b, std::int32_t first, std::string& out) {
  const std::int32_t records = b.descs.records();
  std::int32_t steps = 0;
  for (std::int32_t d = first; d > 0 && d < records && steps < records; ++steps) {
    const db::DescRecordView line{b.descs.at(d)};
    if (steps > 0) out += "<br>";
    append_html(out, line.DESCR());
    d = line.NEXTDESCRECNUM();
  }
}

std::string_view first_description_line(Board& b, std::int32_t first) {
  if (first <= 0 || first >= b.descs.records()) return {};
  return db::DescRecordView{b.descs.at(first)}.DESCR();
}

// As YYYY-MM-DD, which reads the same everywhere.
void append_date(std::string& out, db::PDATE date) {
  std::uint16_t y = 0, m = 0, d = 0;
  db::UNPACKDATE(date, y, m, d);
  const auto digits = [&](unsigned v, int n) {
    char text[4];
    for (int i = n - 1; i >= 0; --i, v /= 10) text[i] = static_cast<char>('0' + v % 10);
    out.append(text, static_cast<std::size_t>(n));
  };
  digits(y, 4);
  out.push_back('-');
  digits(m, 2);
  out.push_back('-');
  digits(d, 2);
}

// One file's row of an area page.
void append_row(Board& b, db::FileRecordView f, std::string& o) {
  o += "<tr><td class=\"f\">";
  append_html(o, f.FILENAM());
  o += "</td><td class=\"n\">";
  append_html(o, f.SIZE());
  o += "</td><td class=\"t\">";
  append_date(o, f.DATEKEY());
  o += "</td><td class=\"n\">";
  o += std::to_string(f.NUMOFDL());
  o += "</td><td class=\"d\">";
  append_description(b, f.DESCRECNUM(), o);
  o += "</td></tr>\n";
}

// What the pages need of every file in use ("Y" or "N") before its row is
// written: whether it is on line, its date and size, from one pass over the
// file records (the index page's totals and newest files come from these).
class Rows {
 public:
  explicit Rows(Board& b) : records_(b.files.records()) {
    const auto n = static_cast<std::size_t>(std::max(records_, 1));
    online_.assign(n, 0);
    date_.assign(n, 0);
    bytes_.assign(n, 0);
    for (std::int32_t r = 1; r < records_; ++r) {
      const auto at = static_cast<std::size_t>(r);
      const db::FileRecordView f{b.files.at(r)};
      if (f.ONLINE() != 'Y' && f.ONLINE() != 'N') continue;
      online_[at] = f.ONLINE();
      date_[at] = f.DATEKEY();
      bytes_[at] = db::ASTR2INT(f.SIZE());
    }
  }
  // REQUIRES: has(r).
  bool has(std::int32_t r) const { return r >= 1 && r < records_; }
  char online(std::int32_t r) const { return online_[static_cast<std::size_t>(r)]; }
  db::PDATE date(std::int32_t r) const { return date_[static_cast<std::size_t>(r)]; }
  std::int64_t bytes(std::int32_t r) const { return bytes_[static_cast<std::size_t>(r)]; }

 private:
  std::int32_t records_;
  std::vector<char> online_;
  std::vector<db::PDATE> date_;
  std::vector<std::int64_t> bytes_;
};

// A page written in pieces into its list file, which puts it in place whole.
class Page {
 public:
  explicit Page(std::string path) : out_(std::move(path)) {}
  std::string& text() { return buf_; }
  void piece_done() {
    if (buf_.size() >= kFlushAt) flush();
  }
  void commit() {
    flush();
    out_.commit();
  }

 private:
  void flush() {
    out_.text(buf_);
    buf_.clear();
  }
  ListFile out_;
  std::string buf_;
};

void begin_page(std::string& o, std::string_view title_cp437) {
  o += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
  append_html(o, title_cp437);
  o += "</title>\n<link rel=\"stylesheet\" href=\"";
  o += kStyleSheet;
  o += "\">\n</head>\n<body>\n";
}

void end_page(std::string& o) { o += "</body>\n</html>\n"; }

// What a page of one area (or of the uploads) is, and what the index says of it.
struct AreaPage {
  std::string key;       // empty for the uploads
  std::string descr;
  std::string file_name;  // in Lists\Web
  std::int32_t online = 0, offline = 0;
  std::int64_t bytes = 0;
};

// A file of the newest: its date, its page, its record.
struct NewFile {
  db::PDATE date;
  std::size_t page;
  std::int32_t record;
};

// The page of the area `key` in Lists\Web (kept a plain name there), or of
// the uploads for an empty key.
std::string page_name(const std::string& key) {
  return key.empty() ? std::string(kUploadsPage) : db::db_path(db::kCurrentDir, key + ".html");
}

class WebWriter {
 public:
  WebWriter(Session& s, db::PDATE today) : s_(s), today_(today), board_{{s.db.files, db::FILEDATATYPE::kRecordLength},
                                                                       {s.db.descs, db::DESCDATATYPE::kRecordLength},
                                                                       board_name(s)},
                                                    rows_(board_) {
    dir_ = lists_path(s.program_dir, kWebDir);
  }

  void make_dir() {
    if (fs::directory_readable(dir_)) return;
    if (platform::Status st = fs::make_dir(dir_); !st.ok()) platform::run_time_error("creating", dir_, st);
  }

  // `key` empty: the uploads.
  void area(const std::string& key, const std::string& descr, const std::vector<std::int32_t>& records) {
    AreaPage p{key, descr, page_name(key)};
    written_.push_back(p.file_name);
    write_area_page(p, records);
    pages_.push_back(std::move(p));
  }

  void style() {
    Page out(in_directory(dir_, kStyleSheet));
    out.text() += kStyle;
    out.commit();
  }

  void index() {
    Page out(in_directory(dir_, kIndexPage));
    std::string& o = out.text();
    begin_page(o, board_.name);
    o += "<h1>";
    append_html(o, board_.name);
    o += "</h1>\n";
    area_table(o);
    out.piece_done();
    newest(out);
    end_page(o);
    out.commit();
  }

  // Removes the page of `key` (or the uploads page, for an empty key) when
  // this run wrote no page by its name.
  void remove_unless_written(const std::string& key) {
    const std::string name = page_name(key);
    if (std::find(written_.begin(), written_.end(), name) != written_.end()) return;
    // (Page names are no DOS names, which a directory search would not see:
    // the removal itself tells whether there was one.)
    const std::string path = in_directory(dir_, name);
    const platform::Status st = fs::remove_file(path);
    if (!st.ok() && st.dos_code() != platform::dos::kFileNotFound) platform::run_time_error("deleting", path, st);
  }

 private:
  static std::string board_name(Session& s) {
    fs::TextReader in;
    if (!in.open(lists_path(s.program_dir, "AllFiles.Hdr")).ok()) return std::string(kDefaultTitle);
    std::string line, name;
    while (name.empty() && in.read_line(line)) name = bare_name(without_ansi(line));
    in.close();
    return name.empty() ? std::string(kDefaultTitle) : name;
  }

  // The line without the blanks, rules, frames and shades around a name.
  static std::string bare_name(std::string_view line) {
    auto decoration = [](char ch) {
      const auto c = static_cast<unsigned char>(ch);
      return c <= ' ' || (c >= 176 && c <= 223) || c == 254 || c == 250 || c == 249 ||
             std::string_view("-=*#~+_|").find(ch) != std::string_view::npos;
    };
    std::size_t first = 0, last = line.size();
    while (first < last && decoration(line[first])) ++first;
    while (last > first && decoration(line[last - 1])) --last;
    return std::string(line.substr(first, std::min(last - first, kBoardNameMax)));
  }

  void write_area_page(AreaPage& p, const std::vector<std::int32_t>& records) {
    Page out(in_directory(dir_, p.file_name));
    std::string& o = out.text();
    const std::string heading = p.key.empty() ? p.descr : p.key + " " + p.descr;
    begin_page(o, heading + " - " + board_.name);
    o += "<p class=\"nav\"><a href=\"";
    o += kIndexPage;
    o += "\">";
    append_html(o, board_.name);
    o += "</a></p>\n<h1>";
    append_html(o, heading);
    o += "</h1>\n";
    // The on-line files as they come, the off-line ones after them.
    std::vector<std::int32_t> offline;
    bool table = false;
    auto open_table = [&] {
      if (table) return;
      table = true;
      o += "<div class=\"wrap\"><table class=\"files\">\n<thead><tr><th>Name</th><th class=\"n\">Size</th><th>Date</th>"
           "<th class=\"n\">Downloads</th><th>Description</th></tr></thead>\n";
    };
    for (std::size_t i = 0; i < records.size(); ++i) {
      detail::prefetch(board_, records, i);  // an area's records lie all over the files
      const std::int32_t r = records[i];
      const char online = listed(r);
      if (online == 'N') offline.push_back(r);
      if (online != 'Y') continue;
      if (p.online++ == 0) {
        open_table();
        o += "<tbody>\n";
      }
      row(p, r, out);
      out.piece_done();
    }
    if (p.online > 0) o += "</tbody>\n";
    for (std::int32_t r : offline) {
      if (p.offline++ == 0) {
        open_table();
        o += "<tbody class=\"off\">\n<tr><th colspan=\"5\">The following ";
        append_html(o, p.descr);
        o += " files are offline</th></tr>\n";
      }
      row(p, r, out);
      out.piece_done();
    }
    if (p.offline > 0) o += "</tbody>\n";
    if (table) o += "</table></div>\n";
    else o += "<p>No files.</p>\n";
    o += "<p class=\"totals\">OnLine Files: " + std::to_string(p.online) +
         "<br>OffLine Files: " + std::to_string(p.offline) + "</p>\n";
    end_page(o);
    out.commit();
  }

  // "Y", "N", or 0 for a record that is not listed. A number outside
  // the file goes to the storage layer's fatal report, as a list writer's
  // read of it would.
  char listed(std::int32_t r) {
    if (rows_.has(r)) return rows_.online(r);
    const char online = db::FileRecordView{board_.files.at(r)}.ONLINE();
    return online == 'Y' || online == 'N' ? online : 0;
  }

  void row(AreaPage& p, std::int32_t r, Page& out) {
    if (!rows_.has(r)) {  // the header record, read as a file as the text lists read it
      const db::FileRecordView f{board_.files.at(r)};
      p.bytes += db::ASTR2INT(f.SIZE());
      append_row(board_, f, out.text());
      return;
    }
    p.bytes += rows_.bytes(r);
    if (rows_.date(r) + kNewestDays >= today_) newest_.push_back({rows_.date(r), pages_.size(), r});
    append_row(board_, db::FileRecordView{board_.files.at(r)}, out.text());
    out.piece_done();
  }

  void link(std::string& o, const AreaPage& p, std::string_view text_cp437) {
    o += "<a href=\"";
    o += link_to(p.file_name);
    o += "\">";
    append_html(o, text_cp437);
    o += "</a>";
  }

  void area_table(std::string& o) {
    o += "<h2>File areas</h2>\n<div class=\"wrap\"><table>\n<thead><tr><th>Area</th><th>Description</th>"
         "<th class=\"n\">Files</th><th class=\"n\">Bytes</th></tr></thead>\n<tbody>\n";
    std::int64_t files = 0, bytes = 0;
    for (const AreaPage& p : pages_) {
      o += "<tr><td class=\"f\">";
      link(o, p, p.key.empty() ? std::string_view("UP") : std::string_view(p.key));
      o += "</td><td>";
      link(o, p, p.descr);
      o += "</td><td class=\"n\">" + grouped_digits(p.online + p.offline) + "</td><td class=\"n\">" +
           grouped_digits(p.bytes) + "</td></tr>\n";
      files += p.online + p.offline;
      bytes += p.bytes;
    }
    o += "</tbody>\n<tfoot><tr><th colspan=\"2\">All areas</th><th class=\"n\">" + grouped_digits(files) +
         "</th><th class=\"n\">" + grouped_digits(bytes) + "</th></tr></tfoot>\n</table></div>\n";
  }

  void newest(Page& out) {
    std::string& o = out.text();
    o += "<h2>New in the last " + std::to_string(kNewestDays) + " days</h2>\n";
    if (newest_.empty()) {
      o += "<p>No new files.</p>\n";
      return;
    }
    // Newest first; files of one day in the order of their pages.
    std::stable_sort(newest_.begin(), newest_.end(), [](const NewFile& a, const NewFile& b) { return a.date > b.date; });
    if (newest_.size() > kNewestShown) {
      o += "<p>" + grouped_digits(static_cast<std::int64_t>(newest_.size())) + " new files; the " +
           std::to_string(kNewestShown) + " newest are shown.</p>\n";
    }
    o += "<div class=\"wrap\"><table class=\"files\">\n<thead><tr><th>Date</th><th>Name</th><th>Area</th><th class=\"n\">Size</th>"
         "<th>Description</th></tr></thead>\n<tbody>\n";
    for (std::size_t i = 0; i < newest_.size() && i < kNewestShown; ++i) {
      const NewFile& n = newest_[i];
      const AreaPage& p = pages_[n.page];
      const db::FileRecordView f{board_.files.at(n.record)};
      o += "<tr><td class=\"t\">";
      append_date(o, f.DATEKEY());
      o += "</td><td class=\"f\">";
      append_html(o, f.FILENAM());
      o += "</td><td>";
      link(o, p, p.descr);
      o += "</td><td class=\"n\">";
      append_html(o, f.SIZE());
      o += "</td><td class=\"d\">";
      append_html(o, first_description_line(board_, f.DESCRECNUM()));
      o += "</td></tr>\n";
    }
    o += "</tbody>\n</table></div>\n";
  }

  Session& s_;
  db::PDATE today_;
  Board board_;
  Rows rows_;  // after board_, from which it is made
  std::string dir_;
  std::vector<AreaPage> pages_;
  std::vector<std::string> written_;
  std::vector<NewFile> newest_;
};

}  // namespace

void write_web_lists(Session& s, std::string_view level, db::PDATE today) {
  const std::int32_t highest = db::ASTR2INT(level);
  WebWriter web(s, today);
  web.make_dir();
  db::AREADATATYPE area;
  std::vector<std::string> hidden;  // keys of the areas this run must not show
  for (std::int32_t i = 0; i <= s.areas.DIRCOUNT; ++i) {
    db::get_record(s.db.areas, s.areas.AREAARRAY[static_cast<std::size_t>(i)], area);
    if (area.LEVEL > highest) {
      hidden.push_back(area.AREAKEY);
      continue;
    }
    if (s.caller == Caller::batch) platform::console::write_line(area.DESCR);
    web.area(area.AREAKEY, area.DESCR,
             db::data_refs_in_key_order(s.program_dir, db::area_index_name(area.AREAKEY), db::IndexKind::area_files));
  }
  if (highest >= 0) {
    web.area("", "Uploads", db::data_refs_in_key_order(s.program_dir, db::kUploadIdx, db::IndexKind::uploads));
  } else {
    hidden.emplace_back();
  }
  for (std::int32_t i = 0; i <= s.areas.XREFAREACOUNT; ++i) {
    hidden.push_back(s.areas.KEY2XREFAREAARRAY[static_cast<std::size_t>(i)]);
  }
  web.style();
  web.index();
  for (const std::string& key : hidden) web.remove_unless_written(key);
}

}  // namespace bbslists
