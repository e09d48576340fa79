/*
 * Lists database files that match a name, a date or a word, pausing after each full page. A search
 * walks an index or the description records, loads a candidate into the shared rec_, and has
 * OKTOPRINT accept it before PRINTREC lists it. LIN counts the lines since the last page prompt,
 * and DONE stops the loops once the caller quits. The record files and the area table must be
 * loaded beforehand.
 */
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

}  // namespace

// Does nothing on a part-filled page or after a quit, so callers may call it repeatedly. LIN is
// cleared before the prompt, so a quit also leaves it at 0 and the searches then skip their end
// prompt.
void Searches::page_if_full() {
  if (LIN < MAXLINES || DONE) return;
  LIN = 0;
  if (out_.ASKUSER()) DONE = true;
}

bool Searches::OKTOPRINT() const {
  // DIRCOUNT is the last valid index, not a count, hence the <=. Only the home area in slot 0 is
  // compared; cross-reference slots do not make a file printable.
  for (std::int32_t k = 0; k <= areas_.DIRCOUNT; ++k) {
    if (rec_.AREAKEY[0] == areas_.KEY2AREAARRAY[static_cast<std::size_t>(k)]) return true;
  }
  return false;
}

// Prints whatever rec_ holds, so the caller must load and check the record first. Mode 'N' puts
// the area key in front; mode 'S' omits it because walk_area prints an area header.
void Searches::PRINTREC(char mode) {
  NONEFOUND = false;
  if (mode == 'N') out_.write(CWHITE, rec_.AREAKEY[0] + " ");
  out_.write(CWHITE, db::PADL(rec_.FILENAM, kNameColumns) + "  ");
  if (rec_.ONLINE == 'Y') out_.write(CYELLOW, db::PADL(rec_.SIZE, kSizeColumns) + " ");
  else out_.write(CMAGENTA, "OffLine ");
  std::vector<std::int32_t> chain = db::description_chain(db_.descs, rec_.DESCRECNUM);
  // An entry always ends its line, even for a record that lost its description.
  if (chain.empty()) chain.push_back(0);
  const std::string indent(mode == 'S' ? kFirstIndentS : kFirstIndentN, ' ');
  bool first = true;
  for (std::int32_t r : chain) {
    // The page prompt inside this loop can set DONE, which drops the remaining description lines.
    if (DONE) break;
    db::DESCDATATYPE d;
    if (r > 0) db::get_record(db_.descs, r, d);
    out_.line(CGREEN, (first ? std::string() : indent) + db::PADR(d.DESCR, kDescColumns));
    first = false;
    ++LIN;
    page_if_full();
  }
}

// One area's walk over the keys that begin with the name: on-line files on
// the first pass, off-line ones on the second, under one header.
void Searches::walk_area(std::int32_t k, const std::string& name, const db::AREADATATYPE& area) {
  storage::INDEXFILE ix;
  open_read_only(ix, program_dir_, db::area_index_name(areas_.KEY2AREAARRAY[static_cast<std::size_t>(k)]),
                 db::IndexKind::area_files);
  bool header_pending = true;
  for (int trip = 1; trip <= 2 && !halted(); ++trip) {
    std::int32_t num = 0;
    std::string key = name;
    // The second pass needs a fresh start, as the first leaves the index position beyond the
    // matching keys.
    storage::CLEARKEY(ix);
    storage::SEARCHKEY(ix, num, key);
    bool found = storage::OK;
    // Keys come in order, so the first one without the prefix ends the walk: for "READ",
    // "README.TXT" matches and "REAL.ZIP" stops it.
    while (found && key.compare(0, name.size(), name) == 0 && num != 0 && !halted()) {
      db::get_record(db_.files, num, rec_);
      if (header_pending) {
        out_.line(CCYAN, area.AREAKEY + "  " + area.DESCR);
        header_pending = false;
        ++LIN;
        page_if_full();
      }
      const bool wanted = trip == 1 ? rec_.ONLINE == 'Y' : rec_.ONLINE == 'N';
      // DONE is tested again because the header may have filled the page and the caller may have
      // quit at that prompt.
      if (!DONE && OKTOPRINT() && wanted) PRINTREC('S');
      page_if_full();
      storage::NEXTKEY(ix, num, key);
      found = storage::OK;
    }
  }
  storage::CLOSEINDEX(ix);
}

void Searches::FINDFILE(std::string_view text) {
  DONE = false;
  NONEFOUND = true;
  const std::string name = search_name(text);
  // A name under two characters after trimming, such as "*.zip", searches no area and is reported
  // as not found.
  if (name.size() >= 2) {
    for (std::int32_t k = 0; k <= areas_.DIRCOUNT && !halted(); ++k) {
      db::AREADATATYPE area;
      db::get_record(db_.areas, areas_.AREAARRAY[static_cast<std::size_t>(k)], area);
      walk_area(k, name, area);
    }
  }
  if (NONEFOUND) out_.line(CRED, "File not Found");
  if (LIN > 0 && out_.ASKPRESS()) DONE = true;
}

void Searches::NEWFILES(std::uint16_t packed_date) {
  storage::INDEXFILE ix;
  open_read_only(ix, program_dir_, db::kDateIdx, db::IndexKind::dates);
  const std::string start = db::INT2ASTR(packed_date);
  DONE = false;
  NONEFOUND = true;
  std::int32_t num = 0;
  std::string key = start;
  storage::SEARCHKEY(ix, num, key);
  while (storage::OK && !halted()) {
    if (key >= start && num != 0) {
      db::get_record(db_.files, num, rec_);
      if (OKTOPRINT()) PRINTREC('N');
    }
    // Always on to the next key: a damaged item must not hold the search.
    storage::NEXTKEY(ix, num, key);
  }
  storage::CLOSEINDEX(ix);
  if (NONEFOUND) out_.line(CRED, "No Files Found");
  if (LIN > 0 && out_.ASKPRESS()) DONE = true;
}

void Searches::WORDSEARCH(std::string_view text) {
  std::string word(text);
  db::UPCASESTRING(word);
  DONE = false;
  NONEFOUND = true;
  // Remembers the last file listed, so neighbouring description lines of one file that both match
  // list it once. -1 equals no valid owner.
  std::int32_t listed_last = -1;
  // Record 0 is not scanned, so the last record number is one below the file length.
  const std::int32_t last = storage::FILELEN(db_.descs) - 1;
  const std::int32_t file_count = storage::FILELEN(db_.files);
  constexpr std::size_t kLength = db::DESCDATATYPE::kRecordLength;
  std::vector<std::uint8_t> run(static_cast<std::size_t>(kScanRun) * kLength);
  for (std::int32_t first = 1; first <= last && !halted(); first += kScanRun) {
    // The last run may be short: with last = 5000, runs start at 1, 2049 and 4097 and hold 2048,
    // 2048 and 904 records.
    const std::int32_t count = std::min(kScanRun, last - first + 1);
    storage::read_records(db_.descs, first, count, run.data());
    for (std::int32_t i = 0; i < count && !halted(); ++i) {
      const std::uint8_t* p = run.data() + static_cast<std::size_t>(i) * kLength;
      // A freed record names no file: its first bytes are the free chain's link.
      const std::int32_t owner = storage::coding::get_i32(p + db::kDescFileInfoOffset);
      if (owner <= 0 || owner >= file_count || owner == listed_last) continue;
      std::array<char, db::kDescTextMax> upper;
      // The first byte is the text's length; capping it keeps a damaged record from writing past
      // the array.
      const std::size_t len = std::min<std::size_t>(p[0], db::kDescTextMax);
      for (std::size_t j = 0; j < len; ++j) {
        const char c = static_cast<char>(p[1 + j]);
        upper[j] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
      }
      // Each line is tested alone, so a word split across two lines is not found. An empty word
      // matches every line.
      if (std::string_view(upper.data(), len).find(word) == std::string_view::npos) continue;
      // The file record is read only after the text matches, which spares a read for the other
      // lines.
      db::get_record(db_.files, owner, rec_);
      if (!OKTOPRINT()) continue;
      PRINTREC('N');
      listed_last = owner;
    }
  }
  if (NONEFOUND) out_.line(CRED, "No Files Found");
  if (LIN > 0 && out_.ASKPRESS()) DONE = true;
}

}  // namespace doors
