#include "bbslists/list_paths.h"

#include "database/db_files.h"
#include "database/program_dir.h"
#include "platform/fs/path.h"

namespace bbslists {

std::string lists_path(std::string_view program_dir, std::string_view name) {
  return in_directory(database::db_path(program_dir, kListsDir), name);
}

std::string in_directory(std::string_view directory, std::string_view name) {
  // db_path with the current directory makes the name a plain one (a key
  // holding a separator or ".." cannot lead elsewhere), which join accepts.
  return platform::fs::join(directory, database::db_path(database::kCurrentDir, name)).value();
}

}  // namespace bbslists
