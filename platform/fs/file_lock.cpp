/*
 * Takes a write lock on a whole file through fcntl and asks who holds one. The open descriptor
 * carries the lock: closing it gives the lock up, a negative fd_ means unheld, and a move hands
 * the lock over by taking the descriptor.
 */
#include "platform/fs/file_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/fs/path.h"

namespace platform::fs {
namespace {

struct flock whole_file(short type) {
  struct flock l {};
  l.l_type = type;
  l.l_whence = SEEK_SET;
  l.l_start = 0;
  // Length 0 reaches to the end of the file, however far it grows.
  l.l_len = 0;
  return l;
}

}  // namespace

FileLock::~FileLock() { release(); }

FileLock::FileLock(FileLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    release();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

Result<FileLock> FileLock::try_lock(std::string_view path_text) {
  Result<std::string> host = resolve(path_text);
  if (!host.ok()) return host.status();
  // No O_TRUNC: a try that fails must leave the text the holder wrote with describe.
  int fd = ::open(host.value().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return Status::from_errno(errno);
  struct flock l = whole_file(F_WRLCK);
  if (fcntl(fd, F_SETLK, &l) == 0) return FileLock(fd);
  const int err = errno;
  ::close(fd);
  // POSIX allows either code for a lock held elsewhere; that is a successful call with an unheld
  // result.
  if (err == EAGAIN || err == EACCES) return FileLock();
  return Status::from_errno(err);
}

Status FileLock::describe(std::string_view text) {
  // Emptied first, so a shorter text leaves no tail of the old one.
  if (ftruncate(fd_, 0) != 0) return Status::from_errno(errno);
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = pwrite(fd_, text.data() + done, text.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Status::from_errno(errno);
    done += static_cast<std::size_t>(n);
  }
  return Status();
}

void FileLock::release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

Result<long> lock_holder(std::string_view path_text) {
  Result<std::string> host = resolve(path_text);
  if (!host.ok()) return host.status();
  int fd = ::open(host.value().c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? Result<long>(0L) : Result<long>(Status::from_errno(errno));
  // F_GETLK asks about a lock this process could not take; a read lock
  // conflicts only with a writer's.
  struct flock l = whole_file(F_RDLCK);
  const int rc = fcntl(fd, F_GETLK, &l);
  const int err = errno;
  ::close(fd);
  if (rc != 0) return Status::from_errno(err);
  // F_GETLK overwrites l with the conflicting lock and its owner, or sets the type to F_UNLCK when
  // there is none.
  return l.l_type == F_UNLCK ? 0L : static_cast<long>(l.l_pid);
}

}  // namespace platform::fs
