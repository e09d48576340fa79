#include "fileecho/toss_journal.h"

#include <optional>

#include "bbslists/locate_file.h"
#include "database/db_files.h"
#include "database/journal_file.h"
#include "database/record_io.h"
#include "database/utilpak.h"
#include "fileecho/announcement.h"
#include "platform/fs/fs_ops.h"

namespace fileecho {
namespace {

namespace db = database;

constexpr std::string_view kTitle = "KAVO toss";
constexpr std::size_t kFields = 5;

// A file the journal names (at its exact host path) removed when it is
// there. Its directory is synced by the caller, once for a whole batch,
// before the journal goes.
bool remove_unsynced(const std::string& host_path, std::string& error_text) {
  const platform::Status s = platform::fs::remove_at(host_path);
  if (s.ok() || s.dos_code() == platform::dos::kFileNotFound) return true;
  error_text = host_path + " Delete failed";
  return false;
}

std::string journal_path(std::string_view program_dir) { return db::db_path(program_dir, kTossJournalFile); }

// The entries of a whole journal; none for one cut short.
std::vector<TossEntry> read_journal(const std::string& path) {
  for (std::size_t n = 1; n <= kMaxTossBatch; ++n) {
    const std::optional<std::vector<std::string>> f = db::read_line_journal(path, kTitle, n * kFields);
    if (!f) continue;
    std::vector<TossEntry> out;
    for (std::size_t i = 0; i < n; ++i) {
      const std::string* e = &(*f)[i * kFields];
      out.push_back({e[0], e[1], e[2], e[3], e[4]});
    }
    return out;
  }
  return {};
}

}  // namespace

// All in lower case, so that the file layer finds it by the spelling it
// tries first, without a listing of a directory of thousands of files.
std::string hidden_toss_copy(const std::string& target) {
  const std::size_t slash = target.find_last_of('/');
  std::string name = target.substr(slash + 1);
  for (char& c : name) c = db::LOCASECHAR(c);
  return target.substr(0, slash + 1) + ".kavo-toss-" + name;
}

void write_toss_journal(std::string_view program_dir, const std::vector<TossEntry>& entries) {
  std::vector<std::string> fields;
  for (const TossEntry& e : entries) fields.insert(fields.end(), {e.tic, e.source, e.target, e.area_key, e.announcement});
  db::write_line_journal(journal_path(program_dir), kTitle, fields);
}

void clear_toss_journal(std::string_view program_dir) { db::erase_file(journal_path(program_dir)); }

bool tossed(bbslists::Session& s, const TossEntry& e) {
  const std::string name = db::base_name(e.target);
  bbslists::Located at;
  if (!bbslists::LOCATEFILE(s, bbslists::LocateScope::download_areas, name, at)) return false;
  db::FILEDATATYPE f;
  db::get_record(s.db.files, at.record, f);
  return f.ONLINE == 'Y' && f.AREAKEY[0] == e.area_key && db::UPCASECOPY(db::TRIMR(f.FILENAM)) == db::UPCASECOPY(name);
}

bool remove_tossed(const TossEntry& e, std::string& error_text) {
  const bool source_gone = remove_unsynced(e.source, error_text);
  return remove_unsynced(e.tic, error_text) && source_gone;
}

std::vector<std::string> finish_interrupted_toss(bbslists::Session& s) {
  const std::string path = journal_path(s.program_dir);
  if (!db::file_present(path)) return {};
  std::vector<std::string> leftovers;
  std::string error_text;
  // Each entry is looked at afresh, so that a kill here is put right by the
  // next start in the same way.
  for (const TossEntry& e : read_journal(path)) {
    if (tossed(s, e)) {
      add_missing_announcement(s.program_dir, e.announcement);
      if (!remove_tossed(e, error_text)) leftovers.push_back(error_text);
    } else if (!db::remove_leftover(e.target, error_text)) {
      leftovers.push_back(error_text);
    }
    if (!db::remove_leftover(hidden_toss_copy(e.target), error_text)) leftovers.push_back(error_text);
    // A retried TIC lies in the bad directory while its file may lie in the
    // inbound: both directories are synced before the journal goes.
    db::sync_directory_of(e.tic, e.tic);
    db::sync_directory_of(e.source, e.source);
    db::sync_directory_of(e.target, e.target);
  }
  clear_toss_journal(s.program_dir);
  return leftovers;
}

}  // namespace fileecho
