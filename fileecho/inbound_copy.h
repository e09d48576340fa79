#pragma once
// A copy of an inbound file made from the handle it was checked through,
// so that what is copied is what was measured and never what a link put
// at its name since.

#include <cstdint>
#include <string>

#include "platform/fs/file.h"

namespace fileecho {

// Makes `to` anew (File::create_at: never through a link), copies `from`
// into it and makes the copy's data current on disk. False when a read, a
// write or the sync failed, or `from` did not give exactly `size` bytes
// (it grew or shrank since it was measured).
bool copy_open_file(const platform::fs::File& from, const std::string& to, std::uint64_t size);

}  // namespace fileecho
