#pragma once
// The CRC-32 a TIC gives of its file (the one of zip and of zlib), of an
// open file read from start to end.

#include <cstdint>
#include <optional>

#include "platform/fs/file.h"

namespace fileecho {

// nullopt when the file cannot be read to its end.
std::optional<std::uint32_t> file_crc32(const platform::fs::File& f);

}  // namespace fileecho
