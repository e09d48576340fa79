#pragma once
// A file moved from one directory to another (the manager's move of a
// download or an upload into an area) survives a kill at any step: the move
// first writes a small journal, KAVOMOVE.JNL in the program directory, then
//
//   1. copies the file to a hidden copy beside its target (".kavo-move-" +
//      name), made current on disk and measured,
//   2. renames the hidden copy to the target name,
//   3. writes the file record naming the new area, and its keys,
//   4. deletes the source,
//   5. removes the journal.
//
// Whatever step a kill stopped, finish_interrupted_move puts it right from
// the journal: when the record names the new area the move is finished (the
// source goes), otherwise it is undone (the target and the hidden copy go).
// No record ever names a missing file, and no copy is left that no record
// names. The keys a kill left behind are the crash repair's (work_mark.h).

#include <cstdint>
#include <string>
#include <string_view>

#include "storage/data_file.h"

namespace database {

inline constexpr std::string_view kMoveJournalFile = "KAVOMOVE.JNL";

struct MoveJournal {
  std::int32_t record = 0;  // the file record moved
  std::string area_key;     // the area it moves into
  std::string source;       // host paths of the file before and after
  std::string target;
};

// The hidden copy of a move into `target`, in the target's directory.
std::string hidden_move_copy(const std::string& target);

// Writes the journal and makes it current on disk before any step of the
// move. A journal that cannot be written is the run-time error report.
void write_move_journal(std::string_view program_dir, const MoveJournal& j);
// The move is complete: the journal goes.
void clear_move_journal(std::string_view program_dir);

// Finishes or undoes the move a kill interrupted, when a journal is there;
// nothing otherwise. A torn journal (killed while it was written) stands
// for a move that had not begun. The journal goes in every case. False when
// a left-over copy would not go: `error_text` is then its path + " Delete
// failed", for the caller to show. Run at the start of every program that
// changes the database, after the crash repair, and before each move.
// REQUIRES: `files` (KAVOFile.DAT) is open.
bool finish_interrupted_move(std::string_view program_dir, storage::DATAFILE& files, std::string& error_text);

}  // namespace database
