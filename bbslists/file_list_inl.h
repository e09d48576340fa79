#pragma once
// The template part of file_list.h.

#include <vector>

#include "database/record_io.h"

namespace bbslists {

template <class Each>
void for_each_listed(Session& s, const FileList& list, Each each) {
  // Each record is read once: the on-line files are written as they come,
  // the off-line ones kept for the second group.
  database::FILEDATATYPE f;
  std::vector<database::FILEDATATYPE> offline;
  for (std::int32_t r : list.records) {
    database::get_record(s.db.files, r, f);
    if (f.ONLINE == 'Y') each(f);
    else if (f.ONLINE == 'N') offline.push_back(f);
  }
  for (const database::FILEDATATYPE& o : offline) each(o);
}

}  // namespace bbslists
