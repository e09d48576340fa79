/*
 * Fills a FileList with one area's record and the record numbers of its files, ready for the list
 * writers to walk.
 */
#include "bbslists/file_list.h"

#include <string>

#include "database/db_files.h"
#include "database/key_edits.h"
#include "database/record_io.h"

namespace bbslists {

void LOADAREAFILES(Session& s, AreaKind kind, std::int32_t position, FileList& list,
                   const SpecialAreaList* special) {
  namespace db = database;
  // Returns with `list` as it was, so a reused list keeps its earlier contents.
  if (s.areas.DIRCOUNT < 0) return;
  std::int32_t record = 0;
  // `position` is not checked here; the caller keeps it within the table that `kind` selects.
  const auto at = static_cast<std::size_t>(position);
  if (kind == AreaKind::reference) record = s.areas.XREFAREAARRAY[at];
  else if (kind == AreaKind::special && special != nullptr) record = special->records[at];
  else record = s.areas.AREAARRAY[at];
  db::get_record(s.db.areas, record, list.area);
  // An area whose index does not exist (no files were ever added) is empty.
  list.records =
      db::data_refs_in_key_order(s.program_dir, db::area_index_name(list.area.AREAKEY), db::IndexKind::area_files);
}

}  // namespace bbslists
