/*
 * Gives a member's place in the caller's list, so a lower result is the better match.
 */
#include "platform/archive/top_level_name.h"

#include <cctype>

namespace platform::archive {
namespace {

std::string upper(std::string s) {
  // toupper() is undefined for negative values, which bytes from 128 up can be as plain char.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

int top_level_rank(std::string path, const std::vector<std::string>& names) {
  // Only one "./" is dropped; "././A" keeps a slash and gives -1.
  if (path.rfind("./", 0) == 0) path.erase(0, 2);
  if (path.find_first_of("/\\") != std::string::npos) return -1;
  const std::string name = upper(path);
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (name == upper(names[i])) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace platform::archive
