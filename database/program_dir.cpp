/*
 * Settles the path text by which a program reaches its database and the form of it that messages
 * show. A lookup that fails falls back to plainer text, so a message still has something to name.
 */
#include "database/program_dir.h"

#include "database/db_files.h"
#include "database/utilpak.h"
#include "platform/fs/fs_ops.h"
#include "platform/fs/path.h"
#include "platform/sys/environment.h"

namespace database {

std::string find_program_dir(ProgramDirRule rule) {
  // The bare file name is looked up in the current directory; under the current_directory rule
  // nothing is looked up at all.
  if (rule == ProgramDirRule::current_directory || FEXISTS(kConfigFile)) return std::string(kCurrentDir);
  return platform::environment("KAVO");
}

std::string shown_program_dir(std::string_view program_dir) {
  if (program_dir != kCurrentDir) return std::string(program_dir);
  platform::Result<std::string> cwd = platform::fs::current_dir();
  return cwd.ok() ? cwd.value() : std::string(program_dir);
}

std::string shown_path(std::string_view path_text) {
  platform::Result<std::string> host = platform::fs::resolve(path_text);
  return host.ok() ? host.value() : std::string(path_text);
}

std::string shown_config_path(std::string_view program_dir) {
  // Expanding "." first makes the message name a real directory.
  platform::Result<std::string> path = platform::fs::join(shown_program_dir(program_dir), kConfigFile);
  return path.ok() ? shown_path(path.value()) : std::string(kConfigFile);
}

bool is_program_dir(std::string_view program_dir, std::string_view dir) {
  return platform::fs::same_place(program_dir, dir);
}

}  // namespace database
