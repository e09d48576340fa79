#pragma once
// A file taken off line brought back from its backup disk. The copy from
// the floppy is never seen half-made and never left behind: under a small
// journal, KAVOREST.JNL in the program directory, it
//
//   1. copies the file from the disk to a hidden copy beside its place,
//      made current on disk and measured (platform/fs/put_in_place.h),
//   2. renames the hidden copy to the file's name,
//   3. writes the date keys and the record, now on line,
//   4. removes the journal.
//
// finish_interrupted_restore puts a kill right from the journal: when the
// record is on line the restore is done, otherwise it is undone (the file
// and the hidden copy go, and the file is off line as before).

#include <string>
#include <string_view>

#include "storage/data_file.h"

namespace manager {

class ManagerServices;

inline constexpr std::string_view kRestoreJournalFile = "KAVOREST.JNL";

// The checks and the question to place the disk, then RESTOREFROMDISK.
void PUTBACKONLINE(ManagerServices& app);
// Once the disk is said to be in the drive: true when the current file is
// on line again (otherwise its message is shown).
bool RESTOREFROMDISK(ManagerServices& app);

// Finishes or undoes the restore a kill interrupted, when a journal is
// there. The journal goes in every case. False when a leftover would not
// go: `error_text` is then its path + " Delete failed". Run at the
// manager's start, after the crash repair, and before each restore.
// REQUIRES: `files` (KAVOFile.DAT) is open.
bool finish_interrupted_restore(std::string_view program_dir, storage::DATAFILE& files, std::string& error_text);

}  // namespace manager
