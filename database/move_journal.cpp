#include "database/move_journal.h"

#include <optional>
#include <vector>

#include "database/db_files.h"
#include "database/journal_file.h"
#include "database/record_io.h"
#include "database/records.h"
#include "database/utilpak.h"
#include "platform/fs/put_in_place.h"

namespace database {
namespace {

constexpr std::string_view kTitle = "KAVO move";

std::string journal_path(std::string_view program_dir) { return db_path(program_dir, kMoveJournalFile); }

// False for a journal cut short.
bool read_journal(const std::string& path, MoveJournal& j) {
  const std::optional<std::vector<std::string>> fields = read_line_journal(path, kTitle, 4);
  if (!fields) return false;
  const std::vector<std::string>& f = *fields;
  j = {ASTR2INT(f[0]), f[1], f[2], f[3]};
  return !j.source.empty() && !j.target.empty();
}

// The record names the file in its new area: the move got past step 3.
bool record_moved(storage::DATAFILE& files, const MoveJournal& j) {
  if (j.record < 1 || j.record >= storage::FILELEN(files)) return false;
  FILEDATATYPE f;
  get_record(files, j.record, f);
  return (f.ONLINE == 'Y' || f.ONLINE == 'N') && f.AREAKEY[0] == j.area_key &&
         TRIMR(f.FILENAM) == base_name(j.target);
}

}  // namespace

std::string hidden_move_copy(const std::string& target) { return platform::fs::hidden_copy_path(target, "move"); }

void write_move_journal(std::string_view program_dir, const MoveJournal& j) {
  write_line_journal(journal_path(program_dir), kTitle, {INT2ASTR(j.record), j.area_key, j.source, j.target});
}

void clear_move_journal(std::string_view program_dir) { erase_file(journal_path(program_dir)); }

bool finish_interrupted_move(std::string_view program_dir, storage::DATAFILE& files, std::string& error_text) {
  const std::string path = journal_path(program_dir);
  if (!file_present(path)) return true;
  MoveJournal j;
  bool done = true;
  if (read_journal(path, j)) {
    // Each step is looked at afresh, so that a kill here is put right by
    // the next start in the same way.
    if (record_moved(files, j)) {
      done = remove_leftover(j.source, error_text);
    } else {
      done = remove_leftover(j.target, error_text);  // the move made sure it was not there before
    }
    done = remove_leftover(hidden_move_copy(j.target), error_text) && done;
  }
  clear_move_journal(program_dir);
  return done;
}

}  // namespace database
