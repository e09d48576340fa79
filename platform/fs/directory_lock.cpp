#include "platform/fs/directory_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <utility>

#include "platform/fs/file.h"
#include "platform/fs/path.h"

namespace platform::fs {
namespace {

// How often a lock taken is found to be of a directory that no longer has
// the name (renamed away meanwhile) before the taking is given up.
constexpr int kRetakes = 3;

Result<int> open_directory(const std::string& host) {
  const int fd = ::open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Status::from_errno(errno);
  return fd;
}

// True when the name still names the directory open on `fd`.
bool names_it(const std::string& host, int fd) {
  struct stat by_name {}, open_one {};
  return ::stat(host.c_str(), &by_name) == 0 && ::fstat(fd, &open_one) == 0 && by_name.st_dev == open_one.st_dev &&
         by_name.st_ino == open_one.st_ino;
}

// One line of /proc/locks, "1: FLOCK  ADVISORY  WRITE 1234 fe:00:5678 0 EOF":
// the process when it is a held whole-file write lock of that inode (the
// device as major:minor in hex), else 0. A waiter's line ("1: -> FLOCK
// ...") holds nothing.
long holder_in_line(const std::string& line, const struct stat& st) {
  std::istringstream words(line);
  std::string number, kind, mode, type, where;
  long pid = 0;
  if (!(words >> number >> kind >> mode >> type >> pid >> where) || kind != "FLOCK" || type != "WRITE") return 0;
  unsigned major_no = 0, minor_no = 0;
  unsigned long long inode = 0;
  if (std::sscanf(where.c_str(), "%x:%x:%llu", &major_no, &minor_no, &inode) != 3) return 0;
  const bool same = major_no == major(st.st_dev) && minor_no == minor(st.st_dev) && inode == st.st_ino;
  return same ? pid : 0;
}

}  // namespace

DirectoryLock::~DirectoryLock() { release(); }

DirectoryLock::DirectoryLock(DirectoryLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

DirectoryLock& DirectoryLock::operator=(DirectoryLock&& other) noexcept {
  if (this != &other) {
    release();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

Result<DirectoryLock> DirectoryLock::try_lock(std::string_view dir_text) {
  const Result<std::string> host = resolve_directory(dir_text);
  if (!host.ok()) return host.status();
  for (int attempt = 0; attempt < kRetakes; ++attempt) {
    Result<int> opened = open_directory(host.value());
    if (!opened.ok()) return opened.status();
    DirectoryLock lock(opened.value());
    if (::flock(lock.fd_, LOCK_EX | LOCK_NB) != 0) {
      if (errno == EWOULDBLOCK) return DirectoryLock();
      return Status::from_errno(errno);
    }
    // Locked what the name named when it was opened; held only while the
    // name still names it.
    if (names_it(host.value(), lock.fd_)) return lock;
  }
  return Status::from_errno(ENOENT);
}

Status DirectoryLock::write_note(std::string_view note_text, std::string_view text) const {
  Result<File> made = File::create_new(note_text);
  if (!made.ok()) return made.status();
  File note = std::move(made).value();
  Status s = note.write_at(0, text.data(), text.size());
  const Status closed = note.close();
  return s.ok() ? closed : s;
}

void DirectoryLock::release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

Result<long> directory_lock_holder(std::string_view dir_text) {
  const Result<std::string> host = resolve_directory(dir_text);
  if (!host.ok()) return host.status();
  struct stat st {};
  if (::stat(host.value().c_str(), &st) != 0) return Status::from_errno(errno);
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    if (const long pid = holder_in_line(line, st)) return pid;
  }
  return 0L;
}

std::string read_note(std::string_view note_text, std::size_t max_bytes) {
  const Result<std::string> host = resolve(note_text);
  if (!host.ok()) return "";
  const int fd = ::open(host.value().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return "";
  struct stat st {};
  std::string text(max_bytes, '\0');
  ssize_t got = -1;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) got = ::pread(fd, text.data(), max_bytes, 0);
  ::close(fd);
  text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  const std::size_t end = text.find_first_of("\r\n");
  if (end != std::string::npos) text.resize(end);
  return text;
}

}  // namespace platform::fs
