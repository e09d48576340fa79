#pragma once
// The file lists the selectors show: entries with their tags, a cursor, and
// the count of tagged entries the move takes. Every file of an area, every
// upload and every not-backed file is listed; the old machine's 1501 and
// 201 entries were its memory, not a rule of the data.

#include <cstdint>
#include <string>
#include <vector>

#include "bbslists/upload_list.h"
#include "database/records.h"
#include "manager/pick_cursor.h"

namespace manager {

inline constexpr char kTag = '\x10';  // the right-pointing triangle

struct FilePicks : bbslists::UploadList {
  PickCursor cursor;
  std::int32_t tagged = 0;

  std::int32_t last() const { return count(); }
  // The list holds `fresh`, untagged; the cursor on the first entry.
  void assign(std::vector<bbslists::UploadEntry> fresh);
  // After a reload of the entries themselves (LOADUPLOADLIST): no tags, the
  // cursor on the first entry.
  void reloaded();
  void clear() { assign({}); }
  // Tags the highlighted entry, or takes its tag away.
  void toggle_tag();
  const bbslists::UploadEntry& highlighted() const { return entries[static_cast<std::size_t>(cursor.index)]; }
  char first(std::int32_t i) const { return entries[static_cast<std::size_t>(i)].first; }
};

// The highlighted file, as the operations find it: set by a selector after
// each event that may have moved its cursor.
struct CurrentFile {
  std::int32_t record = 0;  // in KAVOFile.DAT; 0: none
  database::FILEDATATYPE file;
  database::FILEDATATYPE copy;
  // The directory joined with FILENAM (at most 79 characters), and whether
  // it names a file in that directory: a damaged FILENAM that holds a
  // separator or ".." names none, and the file commands refuse it.
  std::string path;
  bool path_names_file = false;
  std::int32_t desc_record = -1;
  database::AREADATATYPE area;  // the area-file selector's highlighted area

  // The record as the pane read it, with the path in `directory`.
  void set(std::int32_t r, const database::FILEDATATYPE& f, const std::string& directory);
  void clear_path() {
    path.clear();
    path_names_file = false;
  }
};

// Takes the highlighted entry out of the list after an operation took the
// file away (kill, move, mark not required); the current file path is
// cleared.
void DROPENTRY(FilePicks& list, CurrentFile& current);

}  // namespace manager
