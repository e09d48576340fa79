#include "bbslists/list_paths.h"

#include "bbslists/list_lines.h"
#include "database/db_files.h"
#include "database/program_dir.h"
#include "platform/fs/path.h"

namespace bbslists {

std::string lists_path(std::string_view program_dir, std::string_view name) {
  return in_directory(database::db_path(program_dir, kListsDir), name);
}

bool find_listed_file(std::string_view directory, const std::string& name, platform::fs::DirEntry& found) {
  return names_plain_file(name) && platform::fs::find_file(in_directory(directory, name), 0, found).ok();
}

std::string in_directory(std::string_view directory, std::string_view name) {
  // db_path with the current directory makes the name a plain one (a key
  // holding a separator or ".." cannot lead elsewhere), which join accepts.
  return platform::fs::join(directory, database::db_path(database::kCurrentDir, name)).value();
}

}  // namespace bbslists
