/*
 * Copies a file block by block and reports whether the whole of it arrived.
 */
#include "bbslists/file_copy.h"

#include <vector>

#include "platform/fs/file.h"
#include "platform/fs/fs_ops.h"

namespace bbslists {

// REQUIRES: `block` is above zero, since a short read ends the loop. After false, a partly written
// destination may remain.
bool copy_file(std::string_view source, std::string_view destination, std::size_t block, bool durable) {
  namespace fs = platform::fs;
  platform::Result<fs::File> in = fs::File::open(source, fs::OpenMode::read_only);
  if (!in.ok()) return false;
  platform::Result<std::uint64_t> size = in.value().size();
  platform::Result<std::int64_t> room = fs::free_space(destination);
  // Checked before the destination is created, so too little room leaves no file behind.
  if (!size.ok() || !room.ok() || static_cast<std::uint64_t>(room.value()) < size.value()) return false;
  platform::Result<fs::File> out = fs::File::create_new(destination);
  if (!out.ok()) return false;
  fs::File src = std::move(in).value(), dst = std::move(out).value();
  std::vector<char> buf(block);
  bool whole = true;
  for (std::uint64_t at = 0;; at += block) {
    std::size_t got = 0;
    if (!src.read_at(at, buf.data(), block, &got).ok()) {
      whole = false;
      break;
    }
    if (got > 0 && !dst.write_at(at, buf.data(), got).ok()) {
      whole = false;
      break;
    }
    // With blocks of 4096, 10000 bytes end at the read of 1808; 8192 bytes need a third read that
    // gets 0.
    if (got < block) break;
  }
  (void)src.close();
  if (whole && durable) whole = dst.sync().ok();
  // close() stands first so that it runs even after a failed copy.
  whole = dst.close().ok() && whole;
  return whole;
}

}  // namespace bbslists
