#pragma once
// A copy of an inbound file made from the handle it was checked through,
// so that what is copied is what was measured and never what a link put
// at its name since.

#include <cstdint>
#include <string>

#include "platform/fs/file.h"

namespace fileecho {

// Makes `to` anew (File::create_at: never through a link) and copies
// `from` into it, leaving the sync to the caller. False when a read or a
// write failed, or `from` did not give exactly `size` bytes (it grew or
// shrank since it was measured).
bool copy_open_file(const platform::fs::File& from, const std::string& to, std::uint64_t size);

}  // namespace fileecho
