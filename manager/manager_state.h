#pragma once
// What the manager keeps for its whole run: the program directory, the
// configuration, the open database, the run's prompts, and its lists.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "database/area_table.h"
#include "database/config.h"
#include "database/record_files.h"
#include "manager/file_picks.h"
#include "manager/pick_cursor.h"
#include "platform/fs/tree.h"

namespace manager {

inline constexpr std::int32_t kAreaListEntries = 201;
// The directory of the list files, in the program directory.
inline constexpr std::string_view kListsDir = "Lists";

struct AreaEntry {
  std::string key;      // the area key, at most 2 characters
  std::int32_t record;  // in KAVOArea.DAT
};

// A list of areas with its cursor; at most 201 entries.
struct AreaPickList {
  std::vector<AreaEntry> entries;
  PickCursor cursor;
  std::int32_t last() const { return static_cast<std::int32_t>(entries.size()) - 1; }
};

// The locator's search, kept for the whole run.
struct LocatorState {
  char kind = 'F';           // 'F' filename, 'K' keyword
  std::string text;          // the input line's contents
  std::string resume;        // filename: the key the area resumes from; keyword: the text in progress
  std::int32_t area = 0;     // filename: index in the download-area list
  std::int32_t record = 0;   // keyword: the description record last examined
  std::int32_t last_offered = 0;  // keyword: the file last offered in this search
  bool cut = false;               // filename: begun anew by Next, so the text is cut at "." and "*"
};

// Which file's contents the temporary directory holds: its path and, so
// that another file later at that path is unpacked afresh, its identity.
struct WorkingCopy {
  std::string path;
  platform::fs::FileIdentity identity;
  void clear() { *this = {}; }
};

struct ManagerState {
  std::string program_dir;  // database::kCurrentDir: the directory the manager started in
  database::QCONFIG config;
  database::RecordFiles db;
  bool database_open = false;
  bool uploads_loaded = false;
  std::string backup_root = "A:\\";
  std::string backup_disk_number = "00-00000";
  std::string highest_level = "50";

  AreaPickList all_areas, download_areas, reference_areas;
  // The download and reference lists in the form the list writers take.
  database::AreaTable areas;
  FilePicks uploads;
  // The area-file selector's, the not-backed selector's and the disk
  // viewer's list: only one of them is open at a time.
  FilePicks files;
  CurrentFile current;
  LocatorState locator;
  WorkingCopy working_copy;
  int conversion_target = 0;  // the row last chosen to convert to, for the run
};

}  // namespace manager
