#include "database/program_dir.h"

#include "database/db_files.h"
#include "database/utilpak.h"
#include "platform/sys/environment.h"

namespace database {

std::string find_program_dir(ProgramDirRule rule) {
  if (rule == ProgramDirRule::current_directory || FEXISTS(kConfigFile)) return std::string(kCurrentDir);
  return platform::environment("KAVO");
}

}  // namespace database
