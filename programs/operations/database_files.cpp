/*
 * Decides by name which files belong to the database and lists them with their sizes.
 * database_files searches the program directory through a name filter, then takes the plain files
 * of the Lists directory unfiltered; index_bytes adds up part of that same list.
 * required_database_files is a separate fixed list and looks at no disk.
 */
#include "programs/operations/database_files.h"

#include "bbslists/list_paths.h"
#include "database/count_journal.h"
#include "database/damaged_archives.h"
#include "database/db_files.h"
#include "database/journal_file.h"
#include "database/utilpak.h"
#include "platform/fs/dir_search.h"
#include "platform/fs/path.h"

namespace operations {
namespace {

namespace db = database;
namespace fs = platform::fs;

// The size test comes first, since the subtraction would wrap around for a string shorter than the
// tail.
bool ends_with(const std::string& s, std::string_view tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The name as a directory search reports it: upper case.
bool database_name(const std::string& dos) {
  // The constants are in mixed case, so they are raised to upper case to match the reported name.
  const auto is = [&](std::string_view name) { return dos == db::UPCASECOPY(std::string(name)); };
  if (is(db::kConfigFile) || is(db::kUploadIdx) || is(db::kBookmarkFile) || is(db::kDamagedArchivesFile)) {
    return true;
  }
  // KAVO*.CFG: the file echoes' configuration beside the database's own.
  return dos.rfind("KAVO", 0) == 0 && (ends_with(dos, ".DAT") || ends_with(dos, ".IDX") || ends_with(dos, ".CFG"));
}

// Every plain file that the pattern finds and `keep` accepts, under `prefix`.
template <class Keep>
void add_files(const std::string& pattern, const std::string& prefix, Keep keep, std::vector<DatabaseFile>& out) {
  fs::DirSearch search;
  // The search ends at the first status that is not ok, so a pattern without a match adds nothing.
  for (platform::Status s = search.find_first(pattern, 0); s.ok(); s = search.find_next()) {
    const fs::DirEntry& e = search.entry();
    // Symbolic links are passed over, whatever their name.
    if (!keep(e.name) || e.link) continue;
    // The filter saw the upper-case name, but the entry takes its name from the host path, which
    // keeps the case it has on disk.
    out.push_back({prefix + db::base_name(e.host_path), e.host_path, e.size});
  }
}

}  // namespace

std::vector<std::string> required_database_files() {
  return {std::string(db::kFileDat),   std::string(db::kDescDat),     std::string(db::kAreaDat),
          std::string(db::kAreaIdx),   std::string(db::kUploadIdx),   std::string(db::kNotBackedIdx),
          std::string(db::kDateIdx)};
}

std::vector<DatabaseFile> database_files(std::string_view program_dir) {
  std::vector<DatabaseFile> files;
  add_files(db::db_path(program_dir, "*.*"), "", database_name, files);
  platform::Result<std::string> lists = fs::join(db::db_path(program_dir, bbslists::kListsDir), "*.*");
  // If no path to the Lists directory can be formed, the list simply holds the program directory's
  // files.
  if (lists.ok()) {
    add_files(lists.value(), std::string(bbslists::kListsDir) + "/", [](const std::string&) { return true; }, files);
  }
  return files;
}

std::int64_t index_bytes(std::string_view program_dir) {
  std::int64_t bytes = 0;
  for (const DatabaseFile& f : database_files(program_dir)) {
    // Names keep their case on disk, so they are raised before the comparison; "UpLFILE.IDX" and a
    // lower-case ".idx" both count.
    if (ends_with(db::UPCASECOPY(f.name), ".IDX")) bytes += f.size;
  }
  return bytes;
}

}  // namespace operations
