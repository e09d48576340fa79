#pragma once
// Which of the names asked for a member's path is: only a member at the
// top level counts ("FILE_ID.DIZ" or "./FILE_ID.DIZ", never
// "DOCS/FILE_ID.DIZ" or "..\FILE_ID.DIZ"), compared without regard to case.

#include <string>
#include <vector>

namespace platform::archive {

// The index in `names` of the member's name, or -1.
int top_level_rank(std::string path, const std::vector<std::string>& names);

}  // namespace platform::archive
