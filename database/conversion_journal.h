#pragma once
// An archive converted to another format (the manager's conversion of a
// download or an upload) survives a kill at any step. The conversion first
// writes a small journal, KAVOCONV.JNL in the program directory, then
//
//   1. packs the new archive inside a hidden work directory beside the file
//      (".kavo-conv-" + new name), where the packer's own temporary files
//      stay too, and unpacks it there again to check it;
//   2. new name differing from the old: renames the new archive into place
//      (the old file stays under its own name);
//   3. writes the file record (name, size, date) in one write, then its keys;
//   4. new name differing: deletes the old file; the same name: renames the
//      new archive over the old one;
//   5. removes the work directory, then the journal.
//
// The file record names a file that exists and is whole at every step, and
// finish_interrupted_conversion puts a kill right from the journal: when the
// record was written the conversion is finished (the old file goes, or the
// new archive is put in its place), otherwise it is undone (the new archive
// goes). Nothing of the conversion is left that a record does not name, so
// an audit entering files that no record names never enters a part of it.
// The keys a kill left behind are the crash repair's (work_mark.h).

#include <cstdint>
#include <string>
#include <string_view>

#include "storage/data_file.h"

namespace database {

inline constexpr std::string_view kConversionJournalFile = "KAVOCONV.JNL";

struct ConversionJournal {
  std::int32_t record = 0;  // the file record converted
  std::string old_path;     // host paths of the file before and after
  std::string new_path;
  std::string old_size;      // the record's SIZE and DATEKEY before: a conversion
  std::uint16_t old_date = 0;  // to the same name is told by them
};

// The hidden work directory of a conversion to `new_path` (a host path), in
// the same directory, and the new archive's path inside it.
std::string conversion_work_dir(const std::string& new_path);
std::string packed_archive(const std::string& new_path);

// Writes the journal and makes it current on disk before any step of the
// conversion. A journal that cannot be written is the run-time error report.
void write_conversion_journal(std::string_view program_dir, const ConversionJournal& j);
// The conversion is complete or undone: the journal goes.
void clear_conversion_journal(std::string_view program_dir);

// Finishes or undoes the conversion a kill interrupted, when a journal is
// there; nothing otherwise. A torn journal (killed while it was written)
// stands for a conversion that had not begun. The journal goes in every
// case. False when a leftover would not go: `error_text` is then its path +
// " Delete failed", for the caller to show. Run at the start of every
// program that changes the database, after the crash repair, and before
// each conversion.
// REQUIRES: `files` (KAVOFile.DAT) is open.
bool finish_interrupted_conversion(std::string_view program_dir, storage::DATAFILE& files, std::string& error_text);

}  // namespace database
