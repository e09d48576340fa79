/*
 * Walks the uploads index key by key and rebuilds the caller's list from it, one entry per key,
 * until a NEXTKEY leaves storage::OK false.
 */
#include "bbslists/upload_list.h"

#include <string>

#include "database/db_files.h"
#include "database/key_edits.h"
#include "storage/index_file.h"
#include "storage/result.h"

namespace bbslists {

void LOADUPLOADLIST(Session& s, UploadList& list) {
  namespace db = database;
  storage::INDEXFILE index;
  db::open_required_index(index, s.program_dir, db::kUploadIdx, db::IndexKind::uploads);
  list.entries.clear();
  std::int32_t ref = 0;
  std::string key;
  for (;;) {
    storage::NEXTKEY(index, ref, key);
    if (!storage::OK) break;
    // An empty key still gets its entry, with a blank for key[0].
    list.entries.push_back({ref, ' ', key.empty() ? ' ' : key[0]});
  }
  storage::CLOSEINDEX(index);
}

}  // namespace bbslists
