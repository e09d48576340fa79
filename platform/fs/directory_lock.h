#pragma once
// An advisory lock on a directory, held for as long as the object lives,
// with a note beside it for whoever finds it held: the one-writer lock of a
// program directory.
//
// The lock is a flock(2) of the directory itself: a lock of the open file
// description, which only this object's descriptor holds and gives up.
//   - No close of another descriptor drops it (a POSIX record lock is lost
//     when its process closes any descriptor of the locked file, as a
//     reader that opens the lock's file to look inside it does).
//   - No file stands for it: deleting or replacing the note (a DOS sysop's
//     way with a stale lock file) never lets a second holder in.
//   - The operating system drops it when the holder ends in any way (a kill
//     included). The descriptor is close-on-exec, so a program the holder
//     runs never keeps it; a forked child that runs no program shares it
//     until that child ends.
//   - A second lock of the same directory fails even inside the holding
//     process.
//
// The note is a file in the directory, made anew by the holder once the
// lock is taken (never written through a link, see File::create_at) and
// only ever read by others, never trusted: the holder's process number
// comes from the operating system's table of locks.

#include <string>
#include <string_view>

#include "platform/base/status.h"

namespace platform::fs {

class DirectoryLock {
 public:
  DirectoryLock() = default;
  ~DirectoryLock();
  DirectoryLock(DirectoryLock&& other) noexcept;
  DirectoryLock& operator=(DirectoryLock&& other) noexcept;
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

  // Tries once to lock the directory named by `dir_text` (an empty text is
  // the root, as a DOS concatenation makes it). The result is a held lock,
  // or an unheld one when another holder has it; a directory that cannot
  // be opened is an error.
  static Result<DirectoryLock> try_lock(std::string_view dir_text);

  bool held() const { return fd_ >= 0; }
  // Makes the note at `note_text` anew with `text`, for whoever finds the
  // lock held.
  // REQUIRES: held()
  Status write_note(std::string_view note_text, std::string_view text) const;
  // Gives the lock up (closing the directory).
  void release();

 private:
  explicit DirectoryLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// The process that holds the lock of the directory, 0 when none does.
Result<long> directory_lock_holder(std::string_view dir_text);

// The first line of the note at `note_text` (at most `max_bytes` of it),
// empty when there is none. A link, a device or a fifo there is no note: a
// waiter never follows or blocks on what somebody put at the name.
std::string read_note(std::string_view note_text, std::size_t max_bytes = 255);

}  // namespace platform::fs
