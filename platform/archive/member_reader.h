#pragma once
// One small member of an archive read in memory (a FILE_ID.DIZ), never
// unpacked to disk and never run: zip, lha, 7z, rar, cab, tar and the other
// formats libarchive reads are read in-process; ARJ, which it does not
// read, through `arj v` and `arj p` run by argument vector with their
// output and time bounded. The archive comes from a caller, so every bound
// holds whatever it holds: a member over `max_bytes` is refused unread, a
// listing that is damaged (or longer than a board's archive can be) gives
// nothing, and only a member at the top level counts.

#include <cstddef>
#include <string>
#include <vector>

namespace platform::archive {

enum class Found {
  member,     // `bytes` holds it
  none,       // the archive holds none of the names at its top level
  too_large,  // one does, over the bound
  damaged,    // the archive could not be read (or is no archive)
};

struct MemberText {
  Found found = Found::none;
  std::string bytes;
  std::string name;  // as the archive spells it
};

// The first of `names` (compared without regard to case; the earlier name
// wins where the archive holds two) at the top level of the archive at the
// host path.
MemberText read_top_level_member(const std::string& host_path, const std::vector<std::string>& names,
                                 std::size_t max_bytes);

}  // namespace platform::archive
