/*
 * Feeds the file to zlib one block at a time, so memory use stays at kBlock however large the file
 * is.
 */
#include "fileecho/file_crc.h"

#include <zlib.h>

#include <vector>

namespace fileecho {
namespace {

constexpr std::size_t kBlock = 256 * 1024;

}  // namespace

std::optional<std::uint32_t> file_crc32(const platform::fs::File& f) {
  std::vector<unsigned char> buf(kBlock);
  uLong crc = crc32(0L, Z_NULL, 0);
  std::uint64_t at = 0;
  for (;;) {
    std::size_t got = 0;
    if (!f.read_at(at, buf.data(), buf.size(), &got).ok()) return std::nullopt;
    // A read that succeeds with no bytes is the end of the file.
    if (got == 0) break;
    crc = crc32(crc, buf.data(), static_cast<uInt>(got));
    at += got;
  }
  return static_cast<std::uint32_t>(crc);
}

}  // namespace fileecho
