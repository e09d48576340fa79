#include "database/program_dir.h"

#include "database/db_files.h"
#include "database/utilpak.h"
#include "platform/fs/fs_ops.h"
#include "platform/sys/environment.h"

namespace database {

std::string find_program_dir(ProgramDirRule rule) {
  if (rule == ProgramDirRule::current_directory || FEXISTS(kConfigFile)) return std::string(kCurrentDir);
  return platform::environment("KAVO");
}

std::string shown_program_dir(std::string_view program_dir) {
  if (program_dir != kCurrentDir) return std::string(program_dir);
  platform::Result<std::string> cwd = platform::fs::current_dir();
  return cwd.ok() ? cwd.value() : std::string(program_dir);
}

bool is_program_dir(std::string_view program_dir, std::string_view dir) {
  return platform::fs::same_place(program_dir, dir);
}

}  // namespace database
