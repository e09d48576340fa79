/*
 * Opens, measures and reads one TIC whole, a failure at any step ending with its refusal text.
 */
#include "fileecho/inbound_tic.h"

#include "fileecho/tic_file.h"
#include "platform/fs/file.h"

namespace fileecho {

TicBytes read_inbound_tic(const std::string& host_path) {
  TicBytes out;
  platform::Result<platform::fs::File> f = platform::fs::File::open_no_link(host_path);
  if (!f.ok()) {
    out.refusal = "no regular file";
    return out;
  }
  // Checked before the buffer is sized by it, so a huge file never costs its size in memory.
  const platform::Result<std::uint64_t> size = f.value().size();
  if (!size.ok() || size.value() > kMaxTicBytes) {
    out.refusal = "larger than " + std::to_string(kMaxTicBytes) + " bytes";
    return out;
  }
  out.bytes.resize(static_cast<std::size_t>(size.value()));
  std::size_t got = 0;
  if (!f.value().read_at(0, out.bytes.data(), out.bytes.size(), &got).ok()) {
    out.refusal = "cannot be read";
    return out;
  }
  // The read may give fewer bytes than were measured; the rest of the buffer must not pass for
  // text.
  out.bytes.resize(got);
  return out;
}

}  // namespace fileecho
