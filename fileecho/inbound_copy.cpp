/*
 * Copies block by block between two open handles, counting the bytes against the size the caller
 * measured.
 */
#include "fileecho/inbound_copy.h"

#include <vector>

namespace fileecho {
namespace {

constexpr std::size_t kBlock = 1024 * 1024;

}  // namespace

bool copy_open_file(const platform::fs::File& from, const std::string& to, std::uint64_t size) {
  platform::Result<platform::fs::File> made = platform::fs::File::create_at(to);
  if (!made.ok()) return false;
  platform::fs::File out = std::move(made).value();
  std::vector<char> buf(kBlock);
  std::uint64_t at = 0;
  for (;;) {
    std::size_t got = 0;
    if (!from.read_at(at, buf.data(), buf.size(), &got).ok()) return false;
    if (got == 0) break;
    // Checked before the write, so a source that grew never puts more than `size` bytes into the
    // copy.
    if (at + got > size || !out.write_at(at, buf.data(), got).ok()) return false;
    at += got;
  }
  // A source that shrank ends the loop early; the count catches it here.
  return out.close().ok() && at == size;
}

}  // namespace fileecho
