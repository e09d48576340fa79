#pragma once
// LOADUPLOADLIST: the in-memory list of uploads, in name order, for the
// upload selector and the upload area's Files.BBS.

#include <array>
#include <cstdint>

#include "bbslists/session.h"

namespace bbslists {

inline constexpr int kUploadListEntries = 201;

struct UploadEntry {
  std::int32_t record = 0;  // the file record
  char mark = ' ';          // the manager's selection mark
  char first = ' ';         // the first character of the name, for the selector
};

struct UploadList {
  std::array<UploadEntry, kUploadListEntries> entries{};
  std::int32_t count = -1;  // index of the last entry in use, -1 when empty
};

// Rebuilds the list from UpLFILE.IDX: the first 201 uploads in key order.
void LOADUPLOADLIST(Session& s, UploadList& list);

}  // namespace bbslists
