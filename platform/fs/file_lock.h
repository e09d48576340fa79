#pragma once
// An advisory lock on a whole file, held for as long as the object lives.
// The operating system drops it when the holder ends in any way (a kill
// included), so a lock is never left held by a program that is gone. The
// lock is per process: a second lock taken inside the holding process
// succeeds.

#include <string>
#include <string_view>

#include "platform/base/status.h"

namespace platform::fs {

class FileLock {
 public:
  FileLock() = default;
  ~FileLock();
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Opens (creating it when missing) the file at `path_text` and tries once
  // to lock it for writing. The result is a held lock, or an unheld one
  // when another process holds it.
  static Result<FileLock> try_lock(std::string_view path_text);

  bool held() const { return fd_ >= 0; }
  // Replaces the file's contents with `text`, for whoever finds it held.
  // REQUIRES: held()
  Status describe(std::string_view text);
  // Gives the lock up (closing the file).
  void release();

 private:
  explicit FileLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// The process that holds the lock on the file, 0 when none does (or the
// file is missing).
Result<long> lock_holder(std::string_view path_text);

}  // namespace platform::fs
