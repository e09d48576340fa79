#include "database/kill_journal.h"

#include <optional>
#include <vector>

#include "database/db_files.h"
#include "database/file_removal.h"
#include "database/journal_file.h"
#include "database/record_io.h"
#include "database/records.h"
#include "database/utilpak.h"

namespace database {
namespace {

constexpr std::string_view kTitle = "KAVO kill";

std::string journal_path(std::string_view program_dir) { return db_path(program_dir, kKillJournalFile); }

// False for a journal cut short.
bool read_journal(const std::string& path, KillJournal& j) {
  const std::optional<std::vector<std::string>> fields = read_line_journal(path, kTitle, 3);
  if (!fields) return false;
  const std::vector<std::string>& f = *fields;
  j = {ASTR2INT(f[0]), f[1], f[2]};
  return j.record >= 1 && !j.name.empty();
}

// The record is still the killed file's: in use and of its name.
bool record_still_there(storage::DATAFILE& files, const KillJournal& j) {
  if (j.record >= storage::FILELEN(files)) return false;
  FILEDATATYPE f;
  get_record(files, j.record, f);
  return (f.ONLINE == 'Y' || f.ONLINE == 'N' || f.ONLINE == 'X') && TRIMR(f.FILENAM) == j.name;
}

}  // namespace

void write_kill_journal(std::string_view program_dir, const KillJournal& j) {
  write_line_journal(journal_path(program_dir), kTitle, {INT2ASTR(j.record), j.name, j.path});
}

void clear_kill_journal(std::string_view program_dir) { erase_file(journal_path(program_dir)); }

bool finish_interrupted_kill(std::string_view program_dir, RecordFiles& db, std::string& error_text) {
  const std::string path = journal_path(program_dir);
  if (!file_present(path)) return true;
  KillJournal j;
  bool done = true;
  if (read_journal(path, j)) {
    // Each step is looked at afresh, so that a stop here is put right by
    // the next start in the same way.
    if (!j.path.empty()) done = remove_leftover(j.path, error_text);
    if (done && record_still_there(db.files, j)) remove_file_record(program_dir, db, j.record);
  }
  clear_kill_journal(program_dir);
  return done;
}

}  // namespace database
