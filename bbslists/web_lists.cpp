#include "bbslists/web_lists.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "bbslists/html_text.h"
#include "bbslists/list_file.h"
#include "bbslists/list_paths.h"
#include "bbslists/web_feed.h"
#include "bbslists/web_page.h"
#include "bbslists/web_rows.h"
#include "bbslists/web_search.h"
#include "database/bbs_config.h"
#include "database/db_files.h"
#include "database/key_edits.h"
#include "database/program_dir.h"
#include "database/record_io.h"
#include "database/utilpak.h"
#include "platform/base/ordered_work.h"
#include "platform/console/console.h"
#include "platform/fs/fs_ops.h"
#include "platform/fs/run_time_error.h"
#include "platform/fs/text_file.h"

namespace bbslists {
namespace {

namespace db = database;
namespace fs = platform::fs;
using web::AreaPage;
using web::Board;
using web::FeedFile;
using web::FileFacts;
using web::NewFile;
using web::PageWork;
using web::append_date;
using web::begin_page;
using web::end_page;
using web::first_description_line;
using web::kIndexPage;
using web::kStyleSheet;

constexpr std::string_view kWebDir = "Web";
constexpr std::string_view kUploadsPage = "uploads.html";
constexpr std::string_view kDefaultTitle = "File lists";
constexpr std::size_t kBoardNameMax = 80;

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
    ".search{margin:1rem 0 .4rem}.search label{display:block;margin-bottom:.2rem}"
    ".search input{box-sizing:border-box;width:100%;max-width:30rem;font:inherit;padding:.3rem .4rem}\n"
    // On a phone (a screen 40rem wide or less) the cells draw closer, the
    // tables of files are set a little smaller, and a file takes two lines:
    // its facts, then its description across the whole width. A new file
    // on the index shows its date, name and size first and its area on a
    // line of its own, so that twelve-character names, sizes in the
    // millions and areas' long descriptions fit a phone 390 pixels wide.
    "@media (max-width:40rem){th,td{padding:.2rem .25rem}.files{font-size:.9rem}.files thead tr{background:#e8e8e0}"
    ".files tr{display:grid;grid-template-columns:1fr auto auto auto;column-gap:.6rem;padding:0 .25rem;"
    "border-bottom:1px solid #d8d8d0}.files th,.files td{border:0;padding:.2rem 0}.files .d,.files th:last-child,"
    ".files tbody.off th{grid-column:1/-1;min-width:0}"
    ".new tr{grid-template-columns:auto 1fr auto}.new tr>:nth-child(3){grid-column:1/-1}"
    ".new tr>:nth-child(4){grid-area:1/3}.found tr{grid-template-columns:auto 1fr}}\n";

// The index or the stylesheet (a few hundred rows at most), made whole in
// memory and then written into its list file, which puts it in place.
class Page {
 public:
  explicit Page(std::string path) : out_(std::move(path)) {}
  std::string& text() { return buf_; }
  // Puts the page in place; what is returned is for the writer's retire().
  std::string commit() {
    out_.text(buf_);
    return out_.commit_leaving_old();
  }

 private:
  ListFile out_;
  std::string buf_;
};

// The page of the area `key` in Lists\Web (kept a plain name there), or of
// the uploads for an empty key.
std::string page_name(const std::string& key) {
  return key.empty() ? std::string(kUploadsPage) : db::db_path(db::kCurrentDir, key + ".html");
}

// An old page being removed: its job and how the removal went.
struct Retired {
  std::string host_path;
  std::size_t job = 0;
  platform::Status status;
};

// A page being made on another thread: what it is made of, and the
// temporary file it goes into (made here, in order, as every change to the
// directory is).
struct PageJob {
  PageWork work;
  std::unique_ptr<ListFile> out;
  std::size_t job = 0;
};

class WebWriter {
 public:
  // `dir` empty: Lists\Web.
  WebWriter(Session& s, db::PDATE today, std::string_view dir)
      : today_(today),
        board_{{s.db.files, db::FILEDATATYPE::kRecordLength}, {s.db.descs, db::DESCDATATYPE::kRecordLength}, board_name(s)},
        facts_(board_),
        work_(platform::OrderedWork::threads_for(static_cast<std::size_t>(board_.files.records()) / kRowsWorthAThread,
                                                 kMostThreads)) {
    dir_ = dir.empty() ? lists_path(s.program_dir, kWebDir) : std::string(dir);
  }

  // The directory, and the search's index begun in it.
  void make_dir() {
    if (!fs::directory_readable(dir_)) {
      if (platform::Status st = fs::make_dir(dir_); !st.ok()) platform::run_time_error("creating", dir_, st);
    }
    search_ = std::make_unique<ListFile>(in_directory(dir_, web::kSearchData));
    search_->text(web::kSearchDataStart);
  }

  // `key` empty: the uploads. The page is made on another thread while the
  // next ones are planned, and put in place after the pages before it.
  void area(const std::string& key, const std::string& descr, const std::vector<std::int32_t>& records) {
    PageJob& j = jobs_.emplace_back();
    j.work.facts = AreaPage{key, descr, page_name(key)};
    written_.push_back(j.work.facts.file_name);
    j.work.area_number = written_.size() - 1;
    plan_rows(j.work, records);
    j.out = std::make_unique<ListFile>(in_directory(dir_, j.work.facts.file_name));
    j.job = work_.give([this, &j] {
      make_area_page(board_, facts_, today_, j.work, *j.out);
      if (j.work.status.ok()) j.work.status = j.out->sync_unreported();  // the wait beside the other pages'
    });
    while (jobs_.size() > kPagesAhead) put_first_in_place();
  }

  // The pages not yet in place.
  void finish_pages() {
    while (!jobs_.empty()) put_first_in_place();
  }

  void style() {
    Page out(in_directory(dir_, kStyleSheet));
    out.text() += kStyle;
    retire(out.commit());
  }

  // The search's script and its index, whose files are all written.
  void search() {
    Page script(in_directory(dir_, web::kSearchScript));
    script.text() += web::search_script();
    retire(script.commit());
    std::string end;
    web::append_search_areas(end, pages_);
    search_->text(end);
    retire(search_->commit_leaving_old());
    search_.reset();
  }

  void feed() {
    order_newest();
    std::vector<FeedFile> files;
    for (std::size_t i : shown_) files.push_back({newest_[i].record, &pages_[newest_[i].page]});
    Page out(in_directory(dir_, web::kFeed));
    web::append_feed(out.text(), board_, files, today_);
    retire(out.commit());
  }

  void index() {
    order_newest();
    Page out(in_directory(dir_, kIndexPage));
    std::string& o = out.text();
    begin_page(o, board_.name, web::feed_head(board_.name) + std::string(web::search_head()));
    o += "<h1>";
    append_html(o, board_.name);
    o += "</h1>\n";
    o += web::search_form();
    area_table(o);
    newest(o);
    end_page(o);
    retire(out.commit());
  }

  // Waits for the old pages to be gone; a failure to remove one is the
  // run-time error report, though every new page is in place.
  void finish() {
    release_retired();
    for (const Retired& r : retired_) {
      work_.wait_for(r.job);
      if (!r.status.ok()) platform::run_time_error("deleting", r.host_path, r.status);
    }
    retired_.clear();
    released_ = 0;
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
  // A thread for every so many files: below that, starting one costs more
  // than it saves.
  static constexpr std::size_t kRowsWorthAThread = 512;
  static constexpr unsigned kMostThreads = 8;
  // Pages planned (their temporary files made) ahead of the one put in
  // place next: enough to keep the threads busy.
  static constexpr std::size_t kPagesAhead = 16;

  // The BBS's own name for itself, else the header of the lists.
  static std::string board_name(Session& s) {
    db::BbsConfig bbs;
    const std::string& bbs_dir = s.config.DIRREC.BBSDIR;
    if (!bbs_dir.empty() && db::GETCONFIG(bbs_dir + "\\", bbs)) {
      std::string name = bare_name(without_ansi(bbs.BBSSYSNAME));
      if (!name.empty()) return name;
    }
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

  // The listed files of `records` in the order of their rows. Every record
  // is looked at here, on this thread, so that one outside the file is the
  // fatal report before the page's thread reads it.
  void plan_rows(PageWork& w, const std::vector<std::int32_t>& records) {
    std::vector<std::int32_t> offline;
    for (std::int32_t r : records) {
      const char online = listed(r);
      if (online == 'Y') w.rows.push_back(r);
      else if (online == 'N') offline.push_back(r);
    }
    w.facts.online = static_cast<std::int32_t>(w.rows.size());
    w.facts.offline = static_cast<std::int32_t>(offline.size());
    w.rows.insert(w.rows.end(), offline.begin(), offline.end());
  }

  // "Y", "N", or 0 for a record that is not listed. A number outside
  // the file goes to the storage layer's fatal report, as a list writer's
  // read of it would.
  char listed(std::int32_t r) {
    if (facts_.has(r)) return facts_.online(r);
    const char online = db::FileRecordView{board_.files.at(r)}.ONLINE();
    return online == 'Y' || online == 'N' ? online : 0;
  }

  // An old page, left under its temporary name, goes on another thread:
  // throwing its pages out of the cache takes about as long as writing new
  // ones, and nothing waits for it but the end of the run. (Until then, or
  // after a kill, it is a temporary file the next run writes over.)
  // They go a batch at a time, after one sync of the directory has put
  // the exchanges of their names on disk.
  void retire(std::string host_path) {
    if (host_path.empty()) return;
    Retired& r = retired_.emplace_back();
    r.host_path = std::move(host_path);
    if (retired_.size() - released_ >= kPagesAhead) release_retired();
  }

  void release_retired() {
    if (released_ == retired_.size()) return;
    if (platform::Status st = fs::sync_directory(dir_); !st.ok()) platform::run_time_error("writing", dir_, st);
    for (; released_ < retired_.size(); ++released_) {
      Retired& r = retired_[released_];
      r.job = work_.give([&r] { r.status = fs::remove_at(r.host_path); });
    }
  }

  // The first page planned, once made, in place of the old one.
  void put_first_in_place() {
    PageJob& j = jobs_.front();
    work_.wait_for(j.job);
    if (!j.work.status.ok()) j.out->report_failure(j.work.status);
    retire(j.out->commit_leaving_old());
    add_to_search(j.work.search_entries);
    AreaPage& p = j.work.facts;
    p.bytes = j.work.totals.bytes;
    for (const NewFile& n : j.work.totals.newest) newest_.push_back({n.date, pages_.size(), n.record});
    pages_.push_back(std::move(p));
    jobs_.pop_front();
  }

  // A page's entries in the search's index, in the order of the pages.
  void add_to_search(std::string& entries) {
    if (entries.empty()) return;
    if (!searched_any_) entries.erase(0, 1);  // the first entry of all has no comma before it
    searched_any_ = true;
    search_->text(entries);
    std::string().swap(entries);
  }

  // The newest files the index and the feed show: newest first, files of
  // one day in the order of their pages. Only the ones shown are put in
  // order (a big board has a great many new files).
  void order_newest() {
    if (ordered_) return;
    ordered_ = true;
    const std::size_t shown = std::min(newest_.size(), kNewestShown);
    std::vector<std::size_t> order(newest_.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(shown), order.end(),
                      [&](std::size_t a, std::size_t b) {
                        if (newest_[a].date != newest_[b].date) return newest_[a].date > newest_[b].date;
                        return a < b;
                      });
    order.resize(shown);
    shown_ = std::move(order);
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

  void newest(std::string& o) {
    o += "<h2>New in the last " + std::to_string(kNewestDays) + " days</h2>\n";
    if (newest_.empty()) {
      o += "<p>No new files.</p>\n";
      return;
    }
    if (newest_.size() > kNewestShown) {
      o += "<p>" + grouped_digits(static_cast<std::int64_t>(newest_.size())) + " new files; the " +
           std::to_string(kNewestShown) + " newest are shown.</p>\n";
    }
    o += "<div class=\"wrap\"><table class=\"files new\">\n<thead><tr><th>Date</th><th>Name</th><th>Area</th>"
         "<th class=\"n\">Size</th><th>Description</th></tr></thead>\n<tbody>\n";
    for (const std::size_t i : shown_) {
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
      append_size(o, f.SIZE());
      o += "</td><td class=\"d\">";
      append_html(o, first_description_line(board_, f.DESCRECNUM()));
      o += "</td></tr>\n";
    }
    o += "</tbody>\n</table></div>\n";
  }

  db::PDATE today_;
  Board board_;
  FileFacts facts_;  // after board_, from which it is made
  std::string dir_;
  std::deque<PageJob> jobs_;  // pages not yet in place, in order (a deque: each job holds its element)
  std::deque<Retired> retired_;  // likewise
  std::size_t released_ = 0;     // the first of retired_ not yet given to be removed
  std::vector<AreaPage> pages_;  // written, in order
  std::vector<std::string> written_;
  std::vector<NewFile> newest_;
  std::vector<std::size_t> shown_;  // of newest_, the ones shown, in order
  bool ordered_ = false;
  std::unique_ptr<ListFile> search_;  // search.json, written as the pages go in place
  bool searched_any_ = false;
  // Last: its threads end before what their pages read and write goes.
  platform::OrderedWork work_;
};

}  // namespace

void write_web_lists(Session& s, std::string_view level, db::PDATE today, std::string_view dir) {
  const std::int32_t highest = db::ASTR2INT(level);
  WebWriter web(s, today, dir);
  web.make_dir();
  db::AREADATATYPE area;
  // Keys of the download areas this run must not show: a page by their
  // name is one an earlier run wrote. (No run writes one for a reference
  // area, so a page by such a name is somebody else's and stays.)
  std::vector<std::string> hidden;
  for (std::int32_t i = 0; i <= s.areas.DIRCOUNT; ++i) {
    db::tell_progress(s.progress, "areas", i, s.areas.DIRCOUNT + 1);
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
  web.finish_pages();
  web.style();
  web.search();
  web.feed();
  web.index();
  for (const std::string& key : hidden) web.remove_unless_written(key);
  web.finish();
}

}  // namespace bbslists
