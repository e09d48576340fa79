#pragma once
// Advisory locks on single bytes of a file, shared or exclusive: the change
// window that lets readers beside a writer see whole states.
//
// They are open-file-description locks (F_OFD_SETLK): held by this object's
// descriptor alone, so no close of another descriptor of the file drops
// them (a POSIX record lock is lost on any close), and they conflict with
// each other inside one process too. The operating system drops them when
// the holder ends in any way. The bytes locked need not exist in the file:
// a lock is only a claim on a position, and the file's contents are never
// touched.

#include <cstdint>
#include <string_view>

#include "platform/base/status.h"

namespace platform::fs {

enum class LockKind { shared, exclusive };

class RangeLock {
 public:
  RangeLock() = default;
  ~RangeLock();
  RangeLock(RangeLock&& other) noexcept;
  RangeLock& operator=(RangeLock&& other) noexcept;
  RangeLock(const RangeLock&) = delete;
  RangeLock& operator=(const RangeLock&) = delete;

  // Opens the existing file at `path_text` for locking: for reading only
  // (shared locks) or for reading and writing (exclusive ones as well).
  // Never through a link, never blocking on a fifo.
  static Result<RangeLock> open(std::string_view path_text, LockKind strongest);

  bool is_open() const { return fd_ >= 0; }
  // Takes the byte at `offset` as `kind` if no other holder conflicts;
  // false when one does.
  Result<bool> try_lock(std::uint64_t offset, LockKind kind);
  // Takes it, waiting as long as another holder conflicts.
  Status lock(std::uint64_t offset, LockKind kind);
  Status unlock(std::uint64_t offset);
  // True when another holder has the byte in a way that conflicts with
  // `kind` (a shared lock conflicts only with an exclusive one).
  Result<bool> held_by_another(std::uint64_t offset, LockKind kind) const;

 private:
  explicit RangeLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace platform::fs
