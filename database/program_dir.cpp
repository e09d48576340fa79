#include "database/program_dir.h"

#include "database/db_files.h"
#include "database/utilpak.h"
#include "platform/fs/fs_ops.h"
#include "platform/fs/run_time_error.h"
#include "platform/sys/environment.h"

namespace database {
namespace {

std::string current_directory() {
  platform::Result<std::string> cwd = platform::fs::current_dir();
  if (!cwd.ok()) platform::run_time_error("getting", "the current directory", cwd.status());
  return cwd.value();
}

}  // namespace

std::string find_program_dir(ProgramDirRule rule) {
  if (rule == ProgramDirRule::current_directory || FEXISTS(CONFIG_FILE)) return current_directory();
  return platform::environment("KAVO");
}

}  // namespace database
