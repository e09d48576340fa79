#pragma once
// The three record files a program keeps open from start-up to its end.

#include <string>
#include <string_view>

#include "storage/data_file.h"

namespace database {

enum RecordFileSet : unsigned {
  FILE_RECORDS = 1,
  DESC_RECORDS = 2,
  AREA_RECORDS = 4,
  ALL_RECORDS = FILE_RECORDS | DESC_RECORDS | AREA_RECORDS,
};

struct RecordFiles {
  storage::DATAFILE files;  // KAVOFile.DAT
  storage::DATAFILE descs;  // KAVODesc.DAT
  storage::DATAFILE areas;  // KAVOArea.DAT
  unsigned open_set = 0;

  // Opens the files of `which` from the program directory. Returns the file
  // that could not be opened (OK false, TASTATUS its I/O result), or nullptr.
  const storage::DATAFILE* open(std::string_view program_dir, unsigned which = ALL_RECORDS);
  // Creates them empty (the manager's first run, and tests).
  void make(std::string_view program_dir, unsigned which = ALL_RECORDS);
  void close();
};

}  // namespace database
