/*
 * Writes the configuration first and then walks a fixed table, making each file empty and closing
 * it before the next. The table's record length chooses between a record file and an index. The
 * walk stops at the first record file that fails, and the files made before it stay in place.
 */
#include "database/new_database.h"

#include "database/config_file.h"
#include "database/db_files.h"
#include "database/key_edits.h"
#include "database/records.h"
#include "database/utilpak.h"
#include "storage/data_file.h"
#include "storage/result.h"

namespace database {
namespace {

struct NewFile {
  std::string_view name;
  int record_length;  // a record file; 0 for an index
  // Read only when record_length is 0; the record files carry a value just to fill the field.
  IndexKind kind;
};

// In the order the manager's first run makes them.
constexpr NewFile kNewFiles[] = {
    {kUploadIdx, 0, IndexKind::uploads},
    {kAreaIdx, 0, IndexKind::areas},
    {kFileDat, FILEDATATYPE::kRecordLength, IndexKind::areas},
    {kDescDat, DESCDATATYPE::kRecordLength, IndexKind::areas},
    {kAreaDat, AREADATATYPE::kRecordLength, IndexKind::areas},
    {kDateIdx, 0, IndexKind::dates},
    {kNotBackedIdx, 0, IndexKind::not_backed},
};

bool make(std::string_view program_dir, const NewFile& f) {
  if (f.record_length == 0) {
    make_empty_index(program_dir, f.name, f.kind);
    return true;
  }
  storage::DATAFILE data;
  storage::MAKEFILE(data, db_path(program_dir, f.name), f.record_length);
  if (!storage::OK) return false;
  storage::CLOSEFILE(data);
  return true;
}

}  // namespace

std::string create_database(std::string_view program_dir, const QCONFIG& config, ExistingFiles existing) {
  const bool keep = existing == ExistingFiles::keep;
  if (!keep || !FEXISTS(db_path(program_dir, kConfigFile))) write_config(db_path(program_dir, kConfigFile), config);
  for (const NewFile& f : kNewFiles) {
    // The test is made per file, so with keep a database lacking only its date index gets that one
    // file and the rest stay untouched.
    if (keep && FEXISTS(db_path(program_dir, f.name))) continue;
    if (!make(program_dir, f)) return db_path(program_dir, f.name);
  }
  return "";
}

}  // namespace database
