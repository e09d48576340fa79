#pragma once
// The template part of file_list.h.

#include "database/record_io.h"

namespace bbslists {

template <class Each>
void for_each_listed(Session& s, const FileList& list, Each each) {
  database::FILEDATATYPE f;
  for (char group : {'Y', 'N'}) {
    for (std::int32_t r : list.records) {
      database::get_record(s.db.files, r, f);
      if (f.ONLINE == group) each(f);
    }
  }
}

}  // namespace bbslists
