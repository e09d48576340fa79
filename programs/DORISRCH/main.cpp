// DORISRCH: the caller's file search as a door of a board that describes
// its caller in DORINFO1.DEF.

#include <string>
#include <vector>

#include "doors/door_program.h"
#include "programs/usage/usage.h"

int main(int argc, char** argv) {
  if (usage::answered(usage::Program::DORISRCH, argc, argv)) return 0;
  platform::HostClock clock;
  std::unique_ptr<platform::line::LocalScreen> screen =
      platform::line::open_local_screen(platform::line::stdio_line_is_terminal());
  return doors::run_door(doors::DropFile::dorinfo, std::vector<std::string>(argv + 1, argv + argc),
                         {clock, *screen});
}
