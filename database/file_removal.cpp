/*
 * Removes one file's keys, record and description lines inside a single change window. The record
 * is read first, because its areas, name, date and description link decide which keys and lines
 * must go.
 */
#include "database/file_removal.h"

#include <string>
#include <vector>

#include "database/db_files.h"
#include "database/description_chain.h"
#include "database/key_edits.h"
#include "database/record_io.h"
#include "database/records.h"
#include "storage/change_window.h"

namespace database {
namespace {

void remove_keys(std::string_view dir, const FILEDATATYPE& f, std::int32_t n) {
  for (const std::string& key : f.AREAKEY) {
    if (!key.empty()) delete_one_key(dir, area_index_name(key), IndexKind::area_files, f.FILENAM, n, IfMissing::pass_over);
  }
  // An upload has no home area.
  if (f.AREAKEY[0].empty()) {
    delete_one_key(dir, kUploadIdx, IndexKind::uploads, f.FILENAM, n);
  } else {
    delete_one_key(dir, kNotBackedIdx, IndexKind::not_backed, f.FILENAM, n);
    // Dates may repeat in this index, so the record number n tells this file's entry from others
    // of the same day.
    delete_one_key(dir, kDateIdx, IndexKind::dates, date_key(f.DATEKEY), n);
  }
}

}  // namespace

void remove_file_record(std::string_view program_dir, RecordFiles& db, std::int32_t n) {
  FILEDATATYPE f;
  get_record(db.files, n, f);
  // One change for the searches beside: the file leaves every index and the
  // record file together.
  const storage::change_window::Operation change;
  remove_keys(program_dir, f, n);
  // The whole chain is collected before any line is freed, since freeing a line sets its link to
  // -1 and would lose the rest.
  const std::vector<std::int32_t> lines = description_chain(db.descs, f.DESCRECNUM);
  f.ONLINE = 'X';
  put_record(db.files, n, f);
  storage::DELETEREC(db.files, n);
  storage::FLUSHFILE(db.files);
  for (std::int32_t r : lines) release_description_line(db.descs, r);
  storage::FLUSHFILE(db.descs);
}

}  // namespace database
