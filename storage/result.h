#pragma once
// The kit's result globals, which every caller of the storage layer is
// written against, and the I/O result codes the layer itself reports.

#include <cstdint>

#include "platform/base/status.h"

namespace storage {

// Result of the last operation; TASTATUS holds the code of the last error:
// a DOS I/O result (2, 3, 4, 5, 103 ...) or one of the kit's codes
// (kit_constants.h).
extern bool OK;
extern std::uint16_t TASTATUS;

// I/O results of the layer's own checks, as DOS would report them.
inline constexpr std::uint16_t kReadFailed = platform::dos::kDiskReadError;    // 100
inline constexpr std::uint16_t kWriteFailed = platform::dos::kDiskWriteError;  // 101
inline constexpr std::uint16_t kFileNotOpen = platform::dos::kFileNotOpen;     // 103

}  // namespace storage
