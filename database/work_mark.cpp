#include "database/work_mark.h"

#include <string>
#include <vector>

#include "database/conversion_journal.h"
#include "database/count_journal.h"
#include "database/db_files.h"
#include "database/description_repair.h"
#include "database/index_rebuild.h"
#include "database/journal_file.h"
#include "database/kill_journal.h"
#include "database/move_journal.h"
#include "database/utilpak.h"
#include "platform/clock/clock.h"
#include "platform/console/console.h"
#include "platform/fs/fs_ops.h"
#include "platform/fs/run_time_error.h"

namespace database {
namespace {

std::string two(int n) { return PADLZERO(INT2ASTR(n), 2); }

}  // namespace

std::string work_started_text(std::string_view program) {
  // The clock is read once, so that all parts of the text belong to the same moment.
  platform::LocalDateTime t = platform::now();
  return std::string(program) + " started " + INT2ASTR(t.year) + "-" + two(t.month) + "-" + two(t.day) + " " +
         two(t.hour) + ":" + two(t.minute) + ":" + two(t.second) + "\r\n";
}

bool work_mark_present(std::string_view program_dir) {
  return platform::fs::file_exists(db_path(program_dir, kWorkMarkFile));
}

void set_work_mark(std::string_view program_dir, std::string_view program) {
  write_synced_file(db_path(program_dir, kWorkMarkFile), work_started_text(program));
}

// Every record and index file the run wrote is on disk before the mark
// goes: one sync of the file system that holds them all (the run's files
// are many, and most were written long before), then the removal, made
// durable itself.
void clear_work_mark(std::string_view program_dir) {
  const std::string path = db_path(program_dir, kWorkMarkFile);
  const platform::Status s = platform::fs::sync_file_system(program_dir);
  if (!s.ok()) platform::run_time_error("writing", path, s);
  erase_file(path);
}

bool repair_unclean_stop(std::string_view program_dir, RecordFiles& db, Progress progress) {
  // Since this comes before the mark is tested, file records may have changed even when the result
  // is false.
  replay_count_journal(program_dir, db.files);  // also after a KeyBuild that cleared the mark
  if (!work_mark_present(program_dir)) return false;
  if (progress == Progress::console) platform::console::write_line(kUncleanStopLine);
  repair_descriptions(db);
  rebuild_indexes(program_dir, db.files, db.areas, Uploads::keep, progress);
  return true;
}

std::vector<std::string> finish_interrupted_operations(std::string_view program_dir, RecordFiles& db) {
  std::vector<std::string> problems;
  std::string text;
  if (!finish_interrupted_move(program_dir, db.files, text)) problems.push_back(text);
  if (!finish_interrupted_conversion(program_dir, db.files, text)) problems.push_back(text);
  if (!finish_interrupted_kill(program_dir, db, text)) problems.push_back(text);
  return problems;
}

void begin_database_work(std::string_view program_dir, std::string_view program, RecordFiles& db) {
  repair_unclean_stop(program_dir, db, Progress::console);
  for (const std::string& problem : finish_interrupted_operations(program_dir, db)) {
    platform::console::write_line(problem);
  }
  set_work_mark(program_dir, program);
}

void begin_database_work(std::string_view program_dir, std::string_view program) {
  const auto present = [&](std::string_view name) { return platform::fs::file_exists(db_path(program_dir, name)); };
  // A journal outlives the mark when KeyBuild ran after the kill.
  if (work_mark_present(program_dir) || present(kCountJournalFile) || present(kMoveJournalFile) ||
      present(kConversionJournalFile) || present(kKillJournalFile)) {
    RecordFiles db;
    db.open_required(program_dir);
    begin_database_work(program_dir, program, db);
    db.close();
    return;
  }
  set_work_mark(program_dir, program);
}

}  // namespace database
