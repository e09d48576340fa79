// ADDREFAREA and CUTREFAREA: a file listed in a cross-reference area, or
// taken out of one.

#include "manager/reference_areas.h"

#include "database/db_files.h"
#include "database/key_edits.h"
#include "database/record_io.h"
#include "manager/manager_services.h"
#include "storage/index_file.h"
#include "storage/result.h"

namespace manager {

namespace db = database;

// Slot 0 is the file's own area, the one RENAMEFILE passes as its location, so the search for a
// free slot starts at 1. It comes before the index is opened, so a full record leaves the index
// untouched.
void ADDREFAREA(ManagerServices& app, std::int32_t n, const db::AREADATATYPE& picked) {
  ManagerState& state = app.state();
  db::FILEDATATYPE& f = state.current.file;
  std::size_t slot = 1;
  while (slot < f.AREAKEY.size() && !f.AREAKEY[slot].empty()) ++slot;
  if (slot == f.AREAKEY.size()) {
    app.error(" Maximum Reference areas are already assigned");
    return;
  }
  storage::INDEXFILE ix;
  const std::string index = db::area_index_name(picked.AREAKEY);
  db::open_index(ix, state.program_dir, index, db::IndexKind::area_files);
  if (!storage::OK) db::make_index(ix, state.program_dir, index, db::IndexKind::area_files);
  std::int32_t ref = 0;
  std::string key = f.FILENAM;
  storage::FINDKEY(ix, ref, key);
  if (storage::OK) {
    storage::CLOSEINDEX(ix);
    app.error(" Reference area already assigned");
    return;
  }
  // FINDKEY takes key by reference and may have changed it, so the name is set again before it is
  // added.
  key = f.FILENAM;
  storage::ADDKEY(ix, n, key);
  storage::CLOSEINDEX(ix);
  f.AREAKEY[slot] = picked.AREAKEY;
  db::put_record(state.db.files, n, f);
  storage::FLUSHFILE(state.db.files);
}

void CUTREFAREA(ManagerServices& app, std::int32_t n, const db::AREADATATYPE& picked) {
  ManagerState& state = app.state();
  db::FILEDATATYPE& f = state.current.file;
  std::size_t slot = 1;
  while (slot < f.AREAKEY.size() && f.AREAKEY[slot] != picked.AREAKEY) ++slot;
  if (slot == f.AREAKEY.size()) return;
  // Later areas move down one slot so the used slots stay without gaps, which file_command counts
  // on when it tests slot 1 alone. With A, B, C in slots 1 to 3, cutting A gives B, C, C, and the
  // clear below empties the last.
  for (; slot + 1 < f.AREAKEY.size() && !f.AREAKEY[slot + 1].empty(); ++slot) f.AREAKEY[slot] = f.AREAKEY[slot + 1];
  f.AREAKEY[slot].clear();
  db::delete_one_key(state.program_dir, db::area_index_name(picked.AREAKEY), db::IndexKind::area_files, f.FILENAM, n,
                     db::IfMissing::pass_over);
  db::put_record(state.db.files, n, f);
  storage::FLUSHFILE(state.db.files);
}

}  // namespace manager
