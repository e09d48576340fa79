#include "database/program_dir.h"

#include "database/db_files.h"
#include "database/utilpak.h"
#include "platform/sys/environment.h"

namespace database {

std::string find_program_dir(ProgramDirRule rule) {
  if (rule == ProgramDirRule::current_directory || FEXISTS(CONFIG_FILE)) return std::string(CURRENT_DIR);
  return platform::environment("KAVO");
}

}  // namespace database
