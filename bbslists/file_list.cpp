#include "bbslists/file_list.h"

#include <string>

#include "database/db_files.h"
#include "database/record_io.h"
#include "storage/index_file.h"
#include "storage/result.h"

namespace bbslists {

void LOADAREAFILES(Session& s, std::string_view kind, std::int32_t position, FileList& list,
                   const SpecialAreaList* special) {
  namespace db = database;
  if (s.areas.DIRCOUNT < 0) return;
  std::int32_t record = 0;
  const auto at = static_cast<std::size_t>(position);
  if (kind == "RF") record = s.areas.XREFAREAARRAY[at];
  else if (kind == "SP" && special != nullptr) record = special->records[at];
  else record = s.areas.AREAARRAY[at];
  db::get_record(s.db.areas, record, list.area);
  list.records.clear();
  storage::INDEXFILE ix;
  db::open_index(ix, s.program_dir, db::area_index_name(list.area.AREAKEY), db::IndexKind::area_files);
  if (!storage::OK) return;  // no files were ever added to the area
  std::int32_t ref = 0;
  std::string key;
  for (storage::NEXTKEY(ix, ref, key); storage::OK; storage::NEXTKEY(ix, ref, key)) list.records.push_back(ref);
  storage::CLOSEINDEX(ix);
}

}  // namespace bbslists
