#pragma once
// The search doors from start to end: DOORSRCH (QuickBBS and RemoteAccess
// drop files) and DORISRCH (DORINFO1.DEF). Command line: [m | M] kind
// [area key ...]; kind "N" is the new-files menu, "S" the search menu.

#include <string>
#include <vector>

#include "doors/door.h"

namespace doors {

enum class DropFile { exit_info, dorinfo };

struct DoorPlatform {
  platform::Clock& clock;
  platform::line::LocalScreen& screen;
  LineOpener opener{};
};

// Returns the exit code.
int run_door(DropFile drop, const std::vector<std::string>& args, DoorPlatform platform);

}  // namespace doors
