#pragma once
// A copy of an inbound file made from the handle it was checked through,
// so that what is copied is what was measured and never what a link put
// at its name since.

#include <string>

#include "platform/fs/file.h"

namespace fileecho {

// Makes `to` anew (File::create_at: never through a link) and copies all
// of `from` into it. False when a read or a write failed.
bool copy_open_file(const platform::fs::File& from, const std::string& to);

}  // namespace fileecho
