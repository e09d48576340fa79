#include "bbslists/download_count.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "bbslists/list_lines.h"
#include "bbslists/list_paths.h"
#include "bbslists/locate_file.h"
#include "database/db_files.h"
#include "database/record_io.h"
#include "database/utilpak.h"
#include "platform/console/console.h"
#include "platform/fs/text_file.h"
#include "storage/index_file.h"
#include "storage/result.h"

namespace bbslists {
namespace {

namespace db = database;
namespace fs = platform::fs;

constexpr std::size_t kStamp = 15;
constexpr std::size_t kPathColumn = 17;
constexpr std::size_t kXferDnName = 80;

// The run's counts go in with the journal's other steps; what the session
// wrote before them (a load of uploads) is made current first.
void commit_tally(Session& s, db::CountTally& tally, const db::CountJournal& rest) {
  s.commit.sync_all();
  tally.commit(s.program_dir, rest);
}

std::vector<std::string> read_all_lines(std::string_view path, bool& opened) {
  std::vector<std::string> lines;
  fs::TextReader in;
  opened = in.open(path).ok();
  if (!opened) return lines;
  std::string line;
  while (in.read_line(line)) lines.push_back(line);
  in.close();
  return lines;
}

// Where counting starts: after the bookmarked line, or at the first line.
std::size_t first_new_line(const std::vector<std::string>& log, const std::string& bookmark, bool have_bookmark) {
  if (!have_bookmark || bookmark.empty()) return 0;
  if (bookmark.size() > kStamp) {
    for (std::size_t i = 0; i < log.size(); ++i) {
      if (log[i] == bookmark) return i + 1;
    }
  }
  const std::string stamp = bookmark.substr(0, kStamp);
  for (std::size_t i = 0; i < log.size(); ++i) {
    if (log[i].compare(0, kStamp, stamp) == 0) return i + 1;
  }
  return 0;  // not found: the log was restarted, and every line in it is new
}

// The first download area (table order) whose index holds a key starting
// with the base name and a dot, as an in-memory map built by walking each
// index once; the answer is the one an index search per line gives.
class AreaNames {
 public:
  explicit AreaNames(Session& s) {
    for (std::int32_t i = 0; i <= s.areas.DIRCOUNT; ++i) {
      storage::INDEXFILE ix;
      db::open_index(ix, s.program_dir, db::area_index_name(s.areas.KEY2AREAARRAY[static_cast<std::size_t>(i)]),
                     db::IndexKind::area_files);
      if (!storage::OK) continue;  // an area without its index file is passed over
      std::int32_t ref = 0;
      std::string key;
      for (storage::NEXTKEY(ix, ref, key); storage::OK; storage::NEXTKEY(ix, ref, key)) {
        std::size_t dot = key.find('.');
        if (dot != std::string::npos) first_.emplace(key.substr(0, dot + 1), ref);
      }
      storage::CLOSEINDEX(ix);
    }
  }
  // REQUIRES: `probe` is a base name without a dot, upper-cased, and a dot.
  const std::int32_t* find(const std::string& probe) const {
    auto it = first_.find(probe);
    return it == first_.end() ? nullptr : &it->second;
  }

 private:
  std::unordered_map<std::string, std::int32_t> first_;  // base and dot -> record of its first key
};

// The record a base name counts for: through the map, or, for a base name
// holding a dot itself (no 8.3 name does), through a search of the
// indexes.
bool record_for(Session& s, const AreaNames& names, const std::string& base, std::int32_t& record) {
  std::string probe = base;
  db::UPCASESTRING(probe);
  if (probe.find('.') == std::string::npos) {
    const std::int32_t* hit = names.find(probe + ".");
    if (hit != nullptr) record = *hit;
    return hit != nullptr;
  }
  Located at;
  if (!LOCATEFILE(s, LocateScope::download_areas, base + ".", at)) return false;
  record = at.record;
  return true;
}

}  // namespace

std::string download_log_path(std::string_view line) {
  std::size_t dash = line.find(" - ");
  if (dash == std::string_view::npos || dash < kPathColumn - 1) return "";
  return std::string(line.substr(kPathColumn - 1, dash - (kPathColumn - 1)));
}

void READXFERDN(Session& s) {
  const std::string path = db::db_path(s.program_dir, kXferDnFile);
  fs::TextReader in;
  if (!in.open(path).ok()) return;
  db::CountTally tally(s.db.files);
  std::string line;
  while (in.read_line(line)) {
    const std::string name = db::TRIMR(std::string_view(line).substr(0, kXferDnName));
    Located at;
    if (!name.empty() && LOCATEFILE(s, LocateScope::everywhere, name, at)) tally.add_download(at.record);
  }
  in.close();
  db::CountJournal rest;
  rest.remove_transfer_file = true;
  commit_tally(s, tally, rest);
}

void COUNTDNLOADS(Session& s) {
  bool opened = false;
  const std::vector<std::string> log =
      read_all_lines(in_directory(s.config.DIRREC.BBSDIR, kDownloadLogFile), opened);
  if (!opened) return;
  bool have_bookmark = false;
  const std::string bookmark_path = db::db_path(s.program_dir, kBookmarkFile);
  const std::vector<std::string> bookmark = read_all_lines(bookmark_path, have_bookmark);
  const std::size_t start = first_new_line(log, bookmark.empty() ? "" : bookmark[0], have_bookmark);
  if (start >= log.size()) return;  // nothing new: the bookmark stays
  const AreaNames names(s);
  db::CountTally tally(s.db.files);
  for (std::size_t i = start; i < log.size(); ++i) {
    const std::string path = download_log_path(log[i]);
    if (path.empty()) continue;
    const std::string base = db::base_name_of(path);
    std::int32_t record = 0;
    if (base.empty() || !record_for(s, names, base, record)) continue;
    tally.add_download(record);
    platform::console::write_line("Put " + base + " +1");
  }
  db::CountJournal rest;
  rest.bookmark = db::BookmarkChange::line;
  rest.bookmark_line = log.back();
  commit_tally(s, tally, rest);
}

}  // namespace bbslists
