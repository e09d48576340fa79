/*
 * Claims single bytes of a file through fcntl. open gives a RangeLock the descriptor its locks
 * belong to; each lock call then describes one byte with one_byte and passes it to the system.
 * Closing the descriptor, on destruction or when another is moved in, gives up its locks.
 */
#include "platform/fs/range_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/fs/path.h"

namespace platform::fs {
namespace {

struct flock one_byte(std::uint64_t offset, short type) {
  struct flock l {};
  l.l_type = type;
  l.l_whence = SEEK_SET;
  l.l_start = static_cast<off_t>(offset);
  l.l_len = 1;
  l.l_pid = 0;  // required of open-file-description locks
  return l;
}

short type_of(LockKind kind) { return kind == LockKind::shared ? F_RDLCK : F_WRLCK; }

}  // namespace

RangeLock::~RangeLock() {
  if (fd_ >= 0) ::close(fd_);
}

RangeLock::RangeLock(RangeLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

RangeLock& RangeLock::operator=(RangeLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

Result<RangeLock> RangeLock::open(std::string_view path_text, LockKind strongest) {
  Result<std::string> host = resolve(path_text);
  if (!host.ok()) return host.status();
  // The system grants an exclusive lock only on a descriptor open for writing, so after opening as
  // shared, asking for one returns an error, not false.
  const int mode = strongest == LockKind::shared ? O_RDONLY : O_RDWR;
  const int fd = ::open(host.value().c_str(), mode | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Status::from_errno(errno);
  // From here the object owns the descriptor, so both error returns below close it.
  RangeLock lock(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) return Status::from_errno(errno);
  if (!S_ISREG(st.st_mode)) return Status::from_errno(EACCES);
  return lock;
}

Result<bool> RangeLock::try_lock(std::uint64_t offset, LockKind kind) {
  struct flock l = one_byte(offset, type_of(kind));
  if (::fcntl(fd_, F_OFD_SETLK, &l) == 0) return true;
  if (errno == EAGAIN || errno == EACCES) return false;
  return Status::from_errno(errno);
}

Status RangeLock::lock(std::uint64_t offset, LockKind kind) {
  struct flock l = one_byte(offset, type_of(kind));
  while (::fcntl(fd_, F_OFD_SETLKW, &l) != 0) {
    // A signal that interrupts the wait is no failure: the wait starts again.
    if (errno != EINTR) return Status::from_errno(errno);
  }
  return Status();
}

Status RangeLock::unlock(std::uint64_t offset) {
  struct flock l = one_byte(offset, F_UNLCK);
  if (::fcntl(fd_, F_OFD_SETLK, &l) != 0) return Status::from_errno(errno);
  return Status();
}

Result<bool> RangeLock::held_by_another(std::uint64_t offset, LockKind kind) const {
  struct flock l = one_byte(offset, type_of(kind));
  if (::fcntl(fd_, F_OFD_GETLK, &l) != 0) return Status::from_errno(errno);
  // The query takes no lock: it overwrites l with a conflicting one, or sets its type to F_UNLCK
  // when there is none.
  return l.l_type != F_UNLCK;
}

}  // namespace platform::fs
