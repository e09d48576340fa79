#pragma once
// ARJ archives, which libarchive does not read, through the `arj` program
// run by argument vector: `arj v` lists the members, `arj p` prints the one
// wanted. Both share the archive's time (ReadBudget); their output is
// bounded. `arj p` is believed only when it exits with success and says no
// "CRC error": a member whose check fails is printed garbled all the same.

#include <string>
#include <vector>

#include "platform/archive/member_reader.h"
#include "platform/archive/read_budget.h"

namespace platform::archive {

// The file starts with ARJ's header id (0x60 0xEA).
bool is_arj(const std::string& host_path);

MemberText read_with_arj(const std::string& host_path, const std::vector<std::string>& names,
                         std::size_t max_member, ReadBudget& budget);

}  // namespace platform::archive
