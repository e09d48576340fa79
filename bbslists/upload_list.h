#pragma once
// LOADUPLOADLIST: the in-memory list of uploads, in name order, for the
// upload selector and the upload area's Files.BBS.

#include <cstdint>
#include <vector>

#include "bbslists/session.h"

namespace bbslists {

struct UploadEntry {
  std::int32_t record = 0;  // the file record
  char mark = ' ';          // the manager's selection mark
  char first = ' ';         // the first character of the name, for the selector
};

// Every upload: the 201 entries of the old machine were its memory, not a
// rule of the data.
struct UploadList {
  std::vector<UploadEntry> entries;
  std::int32_t count() const { return static_cast<std::int32_t>(entries.size()) - 1; }  // -1 when empty
};

// Rebuilds the list from UpLFILE.IDX, in key order.
void LOADUPLOADLIST(Session& s, UploadList& list);

}  // namespace bbslists
