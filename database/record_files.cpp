/*
 * Opens, creates and closes the record files by walking one table that ties a bit of the set to
 * its file object, name and record length. open() and make() add a file's bit to open_set only
 * once the storage layer reports OK, and close() goes by those bits, so after a partly failed open
 * it still closes what did open.
 */
#include "database/record_files.h"

#include "database/db_files.h"
#include "database/records.h"
#include "storage/fatal_report.h"
#include "storage/result.h"

namespace database {
namespace {

struct Member {
  unsigned bit;
  storage::DATAFILE RecordFiles::*file;
  std::string_view name;
  int record_length;
};

constexpr Member kMembers[] = {
    {kFileRecords, &RecordFiles::files, kFileDat, FILEDATATYPE::kRecordLength},
    {kDescRecords, &RecordFiles::descs, kDescDat, DESCDATATYPE::kRecordLength},
    {kAreaRecords, &RecordFiles::areas, kAreaDat, AREADATATYPE::kRecordLength},
};

}  // namespace

const storage::DATAFILE* RecordFiles::open(std::string_view program_dir, unsigned which) {
  for (const Member& m : kMembers) {
    if (!(which & m.bit)) continue;
    storage::OPENFILE(this->*m.file, db_path(program_dir, m.name), m.record_length, access);
    // The first failure ends the loop: files later in the table stay untouched, and those opened
    // before it keep their bits for close().
    if (!storage::OK) return &(this->*m.file);
    open_set |= m.bit;
  }
  return nullptr;
}

void RecordFiles::open_required(std::string_view program_dir, unsigned which) {
  if (const storage::DATAFILE* missing = open(program_dir, which)) storage::fatal_error(missing->NAME, 0);
}

void RecordFiles::make(std::string_view program_dir, unsigned which) {
  for (const Member& m : kMembers) {
    if (!(which & m.bit)) continue;
    storage::MAKEFILE(this->*m.file, db_path(program_dir, m.name), m.record_length);
    if (storage::OK) open_set |= m.bit;
  }
}

void RecordFiles::close() {
  for (const Member& m : kMembers) {
    if (open_set & m.bit) storage::CLOSEFILE(this->*m.file);
  }
  open_set = 0;
}

}  // namespace database
