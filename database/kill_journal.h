#pragma once
// A kill (the manager's, of a file and its record) survives a kill of the
// program or a power cut at any step: it first writes a small journal,
// KAVOKILL.JNL in the program directory, durable, then
//
//   1. removes the file from its directory (the removal synced),
//   2. takes the record out of the database (file_removal.h),
//   3. removes the journal.
//
// The next start finishes a kill the journal names: the file goes if it is
// still there, then the record, if it still names the file. A torn journal
// (stopped as it was written) stands for a kill not begun.

#include <cstdint>
#include <string>
#include <string_view>

#include "database/record_files.h"

namespace database {

inline constexpr std::string_view kKillJournalFile = "KAVOKILL.JNL";

struct KillJournal {
  std::int32_t record = 0;  // the file record killed
  std::string name;         // its FILENAM, by which the start knows it is the same file
  std::string path;         // host path of the file on line; empty for one off line
};

// A journal that cannot be written is the run-time error report.
void write_kill_journal(std::string_view program_dir, const KillJournal& j);
void clear_kill_journal(std::string_view program_dir);

// Finishes the kill a journal names; nothing otherwise. False when the file
// would not go: `error_text` is then its path + " Delete failed", and the
// record stays. The journal goes in every case. Run at the start of every
// program that changes the database, after the crash repair.
// REQUIRES: the record files are open, the database lock held.
bool finish_interrupted_kill(std::string_view program_dir, RecordFiles& db, std::string& error_text);

}  // namespace database
