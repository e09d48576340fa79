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
  // A missing dot or star makes find return npos, and substr then keeps the whole text.
  // "read*.zip" becomes "read*", then "read", then "READ".
  std::string name(text.substr(0, text.find('.')));
  name = name.substr(0, name.find('*'));
  db::UPCASESTRING(name);
  if (name.size() > kNameMax) name.resize(kNameMax);
  return name;
}

void open_read_only(storage::INDEXFILE& ix, const std::string& dir, std::string_view name, db::IndexKind kind) {
  db::open_index(ix, dir, name, kind, storage::Access::read_only);
  // OK is shared storage state set by the open, so it is tested before another storage call can
  // change it.
  if (!storage::OK) storage::fatal_error(db::db_path(dir, name), 0);
}


// The files a round of a search plans in one window: a whole state for
// every search but the longest, and a window that stays short.
constexpr std::size_t kPlanMost = 2000;

// True when the walk has seen (key, ref) already: keys ascend, and equal
// keys ascend by record number where the index allows them twice.
bool seen(const Searches::Walk& w, const std::string& key, std::int32_t ref, bool duplicates) {
  if (!w.started) return false;
  if (key != w.key) return key < w.key;
  return !duplicates || ref <= w.ref;
}

// Positions the index at the first item from `from` on, or after what the
// walk has seen; false when there is none.
bool resume(storage::INDEXFILE& ix, const Searches::Walk& w, const std::string& from, std::int32_t& num,
            std::string& key) {
  key = w.started ? w.key : from;
  storage::SEARCHKEY(ix, num, key);
  bool found = storage::OK;
  while (found && seen(w, key, num, ix.ALLOWDUPLKEYS)) {
    storage::NEXTKEY(ix, num, key);
    found = storage::OK;
  }
  return found;
}

void step(Searches::Walk& w, const std::string& key, std::int32_t ref) {
  w.started = true;
  w.key = key;
  w.ref = ref;
}

}  // namespace

namespace {

// Enters the reader's side of the window, waiting as `out` waits.
bool enter(storage::change_window::Reader& window, SearchOutput& out) {
  bool first = true;
  return window.enter([&] {
    const bool go_on = out.wait_for_writer(first);
    first = false;
    return go_on;
  });
}

}  // namespace

bool load_areas(SearchOutput& out, db::AreaTable& areas, db::RecordFiles& db, const std::string& program_dir,
                const db::AreaLoad& load) {
  storage::change_window::Reader window(db::db_path(program_dir, db::kFileDat));
  if (!enter(window, out)) return false;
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

// Does nothing on a part-filled page or after a quit, so callers may call it repeatedly. LIN is
// cleared before the prompt, so a quit also leaves it at 0 and the searches then skip their end
// prompt.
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
  if (!enter(window_, out_)) {
    DONE = gave_up_ = true;
    return false;
  }
  storage::refresh_length(db_.files);
  storage::refresh_length(db_.descs);
  read();
  window_.leave();
  return true;
}

// A file is listed under an area its record names, and under its home
// area once: within one state a move may have its key in both areas'
// indexes, and a plan taken in windows of two states must not list it twice.
bool Searches::listed_in(const std::string& area_key, std::int32_t record, const db::FILEDATATYPE& rec) {
  if (rec.AREAKEY[0] != area_key) {
    return std::find(rec.AREAKEY.begin() + 1, rec.AREAKEY.end(), area_key) != rec.AREAKEY.end();
  }
  return listed_.insert(record).second;
}

// Once in a search, whatever a writer changes between its windows.
bool Searches::first_time(std::int32_t record) { return listed_.insert(record).second; }

bool Searches::OKTOPRINT(const db::FILEDATATYPE& rec) const {
  for (std::int32_t k = 0; k <= areas_.DIRCOUNT; ++k) {
    if (rec.AREAKEY[0] == areas_.KEY2AREAARRAY[static_cast<std::size_t>(k)]) return true;
  }
  return false;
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

void Searches::plan_file(const db::FILEDATATYPE& rec) { plan_.push_back({-1, hit(rec), {}}); }

// One area's keys that begin with the name, from where the walk stands,
// into the plan until it is full: on-line files on the first trip, off-line
// ones on the second; the area's header goes in at its first matching key.
void Searches::plan_area(std::int32_t k, const std::string& name, NameWalk& c) {
  const std::string& area_key = areas_.KEY2AREAARRAY[static_cast<std::size_t>(k)];
  storage::INDEXFILE ix;
  open_read_only(ix, program_dir_, db::area_index_name(area_key), db::IndexKind::area_files);
  Walk& w = c.walk;
  std::int32_t num = 0;
  std::string key;
  bool found = resume(ix, w, name, num, key);
  w.ended = true;
  while (found && key.compare(0, name.size(), name) == 0 && num != 0) {
    if (plan_.size() >= kPlanMost) {
      w.ended = false;
      break;
    }
    if (c.header_pending) {
      db::AREADATATYPE area;
      db::get_record(db_.areas, areas_.AREAARRAY[static_cast<std::size_t>(k)], area);
      plan_.push_back({k, {}, area.AREAKEY + "  " + area.DESCR});
      c.header_pending = false;
    }
    step(w, key, num);
    db::FILEDATATYPE rec;
    db::get_record(db_.files, num, rec);
    const bool wanted = c.trip == 1 ? rec.ONLINE == 'Y' : rec.ONLINE == 'N';
    if (OKTOPRINT(rec) && wanted && listed_in(area_key, num, rec)) plan_file(rec);
    storage::NEXTKEY(ix, num, key);
    found = storage::OK;
  }
  storage::CLOSEINDEX(ix);
}

// Every area's walk, both trips, into the plan until it is full.
void Searches::plan_names(const std::string& name, NameWalk& c) {
  while (!c.done && plan_.size() < kPlanMost) {
    plan_area(c.area, name, c);
    if (!c.walk.ended) return;
    c.walk = Walk{};
    if (++c.trip <= 2) continue;
    c.trip = 1;
    c.header_pending = true;
    c.done = ++c.area > areas_.DIRCOUNT;
  }
}

// The plan, printed, with no window held: the caller may take its time.
void Searches::print_plan(char mode) {
  for (const Planned& p : plan_) {
    if (halted()) break;
    if (p.area >= 0) {
      out_.line(CCYAN, p.header);
      ++LIN;
      page_if_full();
      continue;
    }
    if (!DONE) PRINTREC(p.file, mode);
    if (mode == 'S') page_if_full();
  }
}

// A search in rounds: a plan of up to kPlanMost files with their
// descriptions, read in one window (one whole state), then printed; then
// the next, until nothing is left.
void Searches::run(const std::function<bool()>& plan_more, char mode, std::string_view none_found) {
  listed_.clear();
  bool more = true;
  while (more && !halted()) {
    plan_.clear();
    if (!in_batch([&] { more = plan_more(); })) break;
    print_plan(mode);
  }
  plan_.clear();
  finish(none_found);
}

void Searches::FINDFILE(std::string_view text) {
  DONE = gave_up_ = false;
  NONEFOUND = true;
  const std::string name = search_name(text);
  NameWalk c;
  c.done = name.size() < 2 || areas_.DIRCOUNT < 0;
  run(
      [&] {
        plan_names(name, c);
        return !c.done;
      },
      'S', "File not Found");
}

// The date index's walk from the date on, into the plan until it is full.
bool Searches::plan_dates(const std::string& start, Walk& w) {
  storage::INDEXFILE ix;
  open_read_only(ix, program_dir_, db::kDateIdx, db::IndexKind::dates);
  std::int32_t num = 0;
  std::string key;
  bool found = resume(ix, w, start, num, key);
  while (found && plan_.size() < kPlanMost) {
    step(w, key, num);
    if (key >= start && num != 0) {
      db::FILEDATATYPE rec;
      db::get_record(db_.files, num, rec);
      if (OKTOPRINT(rec) && first_time(num)) plan_file(rec);
    }
    // Always on to the next key: a damaged item must not hold the search.
    storage::NEXTKEY(ix, num, key);
    found = storage::OK;
  }
  storage::CLOSEINDEX(ix);
  return found;
}

void Searches::NEWFILES(std::uint16_t packed_date) {
  const std::string start = db::INT2ASTR(packed_date);
  DONE = gave_up_ = false;
  NONEFOUND = true;
  Walk w;
  run([&] { return plan_dates(start, w); }, 'N', "No Files Found");
}

// The files whose description lines from `next` on hold the word, each
// once, into the plan until it is full; false at the end of the file.
bool Searches::plan_words(const std::string& word, std::int32_t& next) {
  const std::int32_t last = storage::FILELEN(db_.descs) - 1;
  const std::int32_t file_count = storage::FILELEN(db_.files);
  constexpr std::size_t kLength = db::DESCDATATYPE::kRecordLength;
  std::vector<std::uint8_t> run(static_cast<std::size_t>(kScanRun) * kLength);
  std::int32_t listed_last = -1;
  while (next <= last && plan_.size() < kPlanMost) {
    const std::int32_t count = std::min(kScanRun, last - next + 1);
    storage::read_records(db_.descs, next, count, run.data());
    std::int32_t i = 0;
    for (; i < count && plan_.size() < kPlanMost; ++i) {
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
      if (!OKTOPRINT(rec) || !first_time(owner)) continue;
      plan_file(rec);
      listed_last = owner;
    }
    next += i;
  }
  return next <= last;
}

void Searches::WORDSEARCH(std::string_view text) {
  std::string word(text);
  db::UPCASESTRING(word);
  DONE = gave_up_ = false;
  NONEFOUND = true;
  std::int32_t next = 1;
  run([&] { return plan_words(word, next); }, 'N', "No Files Found");
}

}  // namespace doors
