#pragma once
// The template part of file_list.h.

#include <vector>

#include "database/record_io.h"

namespace bbslists {

template <class Each>
void for_each_listed(Session& s, const FileList& list, Each each) {
  // Each record is read once: the on-line files are written as they come,
  // the off-line ones kept for the second group.
  database::FILEDATATYPE read;
  std::vector<database::FILEDATATYPE> offline;
  if (s.cache != nullptr && !s.cache->filled) s.cache->fill(s.db);
  for (std::int32_t r : list.records) {
    const database::FILEDATATYPE* f = &read;
    if (s.cache != nullptr) {
      auto [it, fresh] = s.cache->files.try_emplace(r);
      if (fresh) database::get_record(s.db.files, r, it->second);
      f = &it->second;
    } else {
      database::get_record(s.db.files, r, read);
    }
    if (f->ONLINE == 'Y') each(*f);
    else if (f->ONLINE == 'N') offline.push_back(*f);
  }
  for (const database::FILEDATATYPE& o : offline) each(o);
}

}  // namespace bbslists
