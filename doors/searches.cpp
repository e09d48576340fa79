#include "doors/searches.h"

#include <algorithm>
#include <array>
#include <vector>

#include "database/db_files.h"
#include "database/description_chain.h"
#include "database/record_io.h"
#include "database/utilpak.h"
#include "doors/colours.h"
#include "storage/coding.h"
#include "storage/fatal_report.h"
#include "storage/result.h"

namespace doors {

namespace db = database;

namespace {

constexpr std::size_t kNameMax = 8;
constexpr int kFirstIndentS = 24, kFirstIndentN = 27;
constexpr int kDescColumns = 50, kNameColumns = 13, kSizeColumns = 7;
// The keyword search reads the description file in runs of this many records.
constexpr std::int32_t kScanRun = 2048;

// The part of a typed name the name search looks for: before the first dot,
// before the first star, upper case, at most eight characters.
std::string search_name(std::string_view text) {
  std::string name(text.substr(0, text.find('.')));
  name = name.substr(0, name.find('*'));
  db::UPCASESTRING(name);
  if (name.size() > kNameMax) name.resize(kNameMax);
  return name;
}

void open_read_only(storage::INDEXFILE& ix, const std::string& dir, std::string_view name, db::IndexKind kind) {
  db::open_index(ix, dir, name, kind, storage::Access::read_only);
  if (!storage::OK) storage::fatal_error(db::db_path(dir, name), 0);
}


// A batch holds at most this many files found: a page's worth, so that the
// window stays short.
constexpr std::size_t kBatch = MAXLINES;

// True when the walk has seen (key, ref) already: keys ascend, and equal
// keys ascend by record number where the index allows them twice.
bool seen(const Searches::Walk& w, const std::string& key, std::int32_t ref, bool duplicates) {
  if (!w.started) return false;
  if (key != w.key) return key < w.key;
  return !duplicates || ref <= w.ref;
}

void step(Searches::Walk& w, const std::string& key, std::int32_t ref) {
  w.started = true;
  w.key = key;
  w.ref = ref;
}

}  // namespace

bool WriterWait::next(bool first, const std::function<void(std::string_view)>& say) {
  const std::int64_t now = clock_.tick_ms();
  if (first) {
    since_ = now;
    told_ = false;
  }
  if (now - since_ >= kWaitMostMs) {
    say(kWaitGivenUp);
    return false;
  }
  if (!told_ && now - since_ >= kWaitNoticeMs) {
    say(kWaitNotice);
    told_ = true;
  }
  return true;
}

bool load_areas(SearchOutput& out, db::AreaTable& areas, db::RecordFiles& db, const std::string& program_dir,
                const db::AreaLoad& load) {
  storage::change_window::Reader window(db::db_path(program_dir, db::kFileDat));
  bool first = true;
  const bool entered = window.enter([&] {
    const bool go_on = out.wait_for_writer(first);
    first = false;
    return go_on;
  });
  if (!entered) return false;
  storage::refresh_length(db.areas);
  db::LOADDIRLIST(areas, db.areas, program_dir, load);
  return true;
}

Searches::Searches(SearchOutput& out, database::RecordFiles& db, const database::AreaTable& areas,
                   std::string program_dir)
    : out_(out),
      db_(db),
      areas_(areas),
      program_dir_(std::move(program_dir)),
      window_(db::db_path(program_dir_, db::kFileDat)) {}

void Searches::page_if_full() {
  if (LIN < MAXLINES || DONE) return;
  LIN = 0;
  if (out_.ASKUSER()) DONE = true;
}

// The end of a search: what it found nothing of, then the prompt that lets
// the caller read the last page (or why the search was given up).
void Searches::finish(std::string_view none_found) {
  if (NONEFOUND && !gave_up_) out_.line(CRED, none_found);
  if ((LIN > 0 || gave_up_) && out_.ASKPRESS()) DONE = true;
}

bool Searches::in_batch(const std::function<void()>& read) {
  bool first = true;
  const bool entered = window_.enter([&] {
    const bool go_on = out_.wait_for_writer(first);
    first = false;
    return go_on;
  });
  if (!entered) {
    DONE = gave_up_ = true;
    return false;
  }
  storage::refresh_length(db_.files);
  storage::refresh_length(db_.descs);
  read();
  window_.leave();
  return true;
}

bool Searches::OKTOPRINT(const db::FILEDATATYPE& rec) const {
  for (std::int32_t k = 0; k <= areas_.DIRCOUNT; ++k) {
    if (rec.AREAKEY[0] == areas_.KEY2AREAARRAY[static_cast<std::size_t>(k)]) return true;
  }
  return false;
}

Searches::Hit Searches::hit(const db::FILEDATATYPE& rec) {
  Hit h{rec, {}};
  for (std::int32_t r : db::description_chain(db_.descs, rec.DESCRECNUM)) {
    db::DESCDATATYPE d;
    db::get_record(db_.descs, r, d);
    h.lines.push_back(d.DESCR);
  }
  // An entry always ends its line, even for a record that lost its description.
  if (h.lines.empty()) h.lines.emplace_back();
  return h;
}

void Searches::PRINTREC(const Hit& h, char mode) {
  NONEFOUND = false;
  const db::FILEDATATYPE& rec = h.rec;
  if (mode == 'N') out_.write(CWHITE, rec.AREAKEY[0] + " ");
  out_.write(CWHITE, db::PADL(rec.FILENAM, kNameColumns) + "  ");
  if (rec.ONLINE == 'Y') out_.write(CYELLOW, db::PADL(rec.SIZE, kSizeColumns) + " ");
  else out_.write(CMAGENTA, "OffLine ");
  const std::string indent(mode == 'S' ? kFirstIndentS : kFirstIndentN, ' ');
  bool first = true;
  for (const std::string& line : h.lines) {
    if (DONE) break;
    out_.line(CGREEN, (first ? std::string() : indent) + db::PADR(line, kDescColumns));
    first = false;
    ++LIN;
    page_if_full();
  }
}

// Up to kBatch files of one area's walk over the keys that begin with the
// name, from after where the walk stands: on-line files on the first trip,
// off-line ones on the second.
void Searches::area_batch(std::string_view index, const std::string& name, int trip, Walk& w,
                          std::vector<Hit>& hits) {
  storage::INDEXFILE ix;
  open_read_only(ix, program_dir_, index, db::IndexKind::area_files);
  std::int32_t num = 0;
  std::string key = w.started ? w.key : name;
  storage::SEARCHKEY(ix, num, key);
  bool found = storage::OK;
  while (found && seen(w, key, num, ix.ALLOWDUPLKEYS)) {
    storage::NEXTKEY(ix, num, key);
    found = storage::OK;
  }
  w.ended = true;
  while (found && key.compare(0, name.size(), name) == 0 && num != 0) {
    if (hits.size() == kBatch) {
      w.ended = false;
      break;
    }
    w.matched = true;
    step(w, key, num);
    db::FILEDATATYPE rec;
    db::get_record(db_.files, num, rec);
    const bool wanted = trip == 1 ? rec.ONLINE == 'Y' : rec.ONLINE == 'N';
    if (OKTOPRINT(rec) && wanted) hits.push_back(hit(rec));
    storage::NEXTKEY(ix, num, key);
    found = storage::OK;
  }
  storage::CLOSEINDEX(ix);
}

// One area under one header, printed when its first key matches.
void Searches::walk_area(std::int32_t k, const std::string& name, const db::AREADATATYPE& area) {
  const std::string index = db::area_index_name(areas_.KEY2AREAARRAY[static_cast<std::size_t>(k)]);
  bool header_pending = true;
  for (int trip = 1; trip <= 2 && !halted(); ++trip) {
    Walk w;
    while (!w.ended && !halted()) {
      std::vector<Hit> hits;
      if (!in_batch([&] { area_batch(index, name, trip, w, hits); })) return;
      if (w.matched && header_pending) {
        out_.line(CCYAN, area.AREAKEY + "  " + area.DESCR);
        header_pending = false;
        ++LIN;
        page_if_full();
      }
      for (const Hit& h : hits) {
        if (halted()) break;
        if (!DONE) PRINTREC(h, 'S');
        page_if_full();
      }
    }
  }
}

void Searches::FINDFILE(std::string_view text) {
  DONE = gave_up_ = false;
  NONEFOUND = true;
  const std::string name = search_name(text);
  if (name.size() >= 2) {
    for (std::int32_t k = 0; k <= areas_.DIRCOUNT && !halted(); ++k) {
      db::AREADATATYPE area;
      db::get_record(db_.areas, areas_.AREAARRAY[static_cast<std::size_t>(k)], area);
      walk_area(k, name, area);
    }
  }
  finish("File not Found");
}

// Up to kBatch files of the date index's walk from the date on.
void Searches::date_batch(const std::string& start, Walk& w, std::vector<Hit>& hits) {
  storage::INDEXFILE ix;
  open_read_only(ix, program_dir_, db::kDateIdx, db::IndexKind::dates);
  std::int32_t num = 0;
  std::string key = w.started ? w.key : start;
  storage::SEARCHKEY(ix, num, key);
  bool found = storage::OK;
  while (found && seen(w, key, num, ix.ALLOWDUPLKEYS)) {
    storage::NEXTKEY(ix, num, key);
    found = storage::OK;
  }
  w.ended = true;
  while (found) {
    if (hits.size() == kBatch) {
      w.ended = false;
      break;
    }
    step(w, key, num);
    if (key >= start && num != 0) {
      db::FILEDATATYPE rec;
      db::get_record(db_.files, num, rec);
      if (OKTOPRINT(rec)) hits.push_back(hit(rec));
    }
    // Always on to the next key: a damaged item must not hold the search.
    storage::NEXTKEY(ix, num, key);
    found = storage::OK;
  }
  storage::CLOSEINDEX(ix);
}

void Searches::NEWFILES(std::uint16_t packed_date) {
  const std::string start = db::INT2ASTR(packed_date);
  DONE = gave_up_ = false;
  NONEFOUND = true;
  Walk w;
  while (!w.ended && !halted()) {
    std::vector<Hit> hits;
    if (!in_batch([&] { date_batch(start, w, hits); })) break;
    for (const Hit& h : hits) {
      if (halted()) break;
      PRINTREC(h, 'N');
    }
  }
  finish("No Files Found");
}

// The files whose description lines from `first` on (a run of kScanRun)
// hold the word, each once for its lines in a row.
void Searches::word_batch(const std::string& word, std::int32_t first, std::int32_t& listed_last,
                          std::vector<Hit>& hits) {
  const std::int32_t last = storage::FILELEN(db_.descs) - 1;
  const std::int32_t file_count = storage::FILELEN(db_.files);
  if (first > last) return;
  constexpr std::size_t kLength = db::DESCDATATYPE::kRecordLength;
  const std::int32_t count = std::min(kScanRun, last - first + 1);
  std::vector<std::uint8_t> run(static_cast<std::size_t>(count) * kLength);
  storage::read_records(db_.descs, first, count, run.data());
  for (std::int32_t i = 0; i < count; ++i) {
    const std::uint8_t* p = run.data() + static_cast<std::size_t>(i) * kLength;
    // A freed record names no file: its first bytes are the free chain's link.
    const std::int32_t owner = storage::coding::get_i32(p + db::kDescFileInfoOffset);
    if (owner <= 0 || owner >= file_count || owner == listed_last) continue;
    std::array<char, db::kDescTextMax> upper;
    const std::size_t len = std::min<std::size_t>(p[0], db::kDescTextMax);
    for (std::size_t j = 0; j < len; ++j) {
      const char c = static_cast<char>(p[1 + j]);
      upper[j] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    }
    if (std::string_view(upper.data(), len).find(word) == std::string_view::npos) continue;
    db::FILEDATATYPE rec;
    db::get_record(db_.files, owner, rec);
    if (!OKTOPRINT(rec)) continue;
    hits.push_back(hit(rec));
    listed_last = owner;
  }
}

void Searches::WORDSEARCH(std::string_view text) {
  std::string word(text);
  db::UPCASESTRING(word);
  DONE = gave_up_ = false;
  NONEFOUND = true;
  std::int32_t listed_last = -1;
  for (std::int32_t first = 1; first < storage::FILELEN(db_.descs) && !halted(); first += kScanRun) {
    std::vector<Hit> hits;
    if (!in_batch([&] { word_batch(word, first, listed_last, hits); })) break;
    for (const Hit& h : hits) {
      if (halted()) break;
      PRINTREC(h, 'N');
    }
  }
  finish("No Files Found");
}

}  // namespace doors
