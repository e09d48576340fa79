#pragma once
// ADDNEWFILE: everything the database holds for one new file, in the order
// that leaves a kill or a power loss repairable: the description lines, the
// whole file record (its uploader included) once they are on the disk, then
// its keys. The record and keys may wait in the session's commit for the
// sync that serves many files: a routine that adds files runs
// `s.commit.write_held()` before it closes the indexes or reads back what
// it added.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "bbslists/session.h"
#include "database/records.h"
#include "platform/fs/dir_search.h"
#include "storage/index_file.h"

namespace bbslists {

// Where a new file goes (the old calls' letters beside).
enum class NewFileKind {
  download_area,  // "IN": into `area`
  upload,         // "UP": among the uploads, whose index the caller holds open
};

struct NewFileTarget {
  NewFileKind kind;
  const database::AREADATATYPE* area = nullptr;   // for a download_area
  storage::INDEXFILE* upload_index = nullptr;     // for an upload
  // The uploader of a file that is not refused, asked before anything is
  // written (empty: none known); unset, the uploader stays empty.
  std::function<std::string(const std::string& name)> uploader = {};
};

// Adds the file that the directory search `found` has just found (its name,
// size and stamp) with `description` (cut into lines by SPLITDESC). Returns
// whether it is added, false when the file is refused, silently and
// with nothing changed: a duplicate (into a download area any file of the
// same base name among the uploads and the download areas, for an upload
// the same name among the uploads), a name shorter than two characters, a
// ".BBS" or ".BAK" file, or a name without an extension.
bool ADDNEWFILE(Session& s, const NewFileTarget& target, const platform::fs::DirEntry& found,
                        std::string_view description);
// The same with the description already in its lines (description_pieces:
// a list entry with its continuation lines); none gives one empty line.
bool ADDNEWFILE(Session& s, const NewFileTarget& target, const platform::fs::DirEntry& found,
                        const std::vector<std::string>& lines);

}  // namespace bbslists
