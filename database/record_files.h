#pragma once
// The three record files a program keeps open from start-up to its end.

#include <string>
#include <string_view>

#include "storage/data_file.h"

namespace database {

enum RecordFileSet : unsigned {
  kFileRecords = 1,
  kDescRecords = 2,
  kAreaRecords = 4,
  kAllRecords = kFileRecords | kDescRecords | kAreaRecords,
};

struct RecordFiles {
  storage::DATAFILE files;  // KAVOFile.DAT
  storage::DATAFILE descs;  // KAVODesc.DAT
  storage::DATAFILE areas;  // KAVOArea.DAT
  unsigned open_set = 0;
  storage::Access access = storage::Access::read_write;  // how open() opens them

  // Opens the files of `which` from the program directory. Returns the file
  // that could not be opened (OK false, TASTATUS its I/O result), or nullptr.
  const storage::DATAFILE* open(std::string_view program_dir, unsigned which = kAllRecords);
  // The same for files the program cannot do without: one that does not
  // open is the fatal report with its I/O result, naming it.
  void open_required(std::string_view program_dir, unsigned which = kAllRecords);
  // Creates them empty (the manager's first run, and tests).
  void make(std::string_view program_dir, unsigned which = kAllRecords);
  void close();
};

}  // namespace database
