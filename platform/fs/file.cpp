/*
 * Reads, writes and maps host files through File, which owns one descriptor, and turns failed
 * system calls into a Status with a DOS error code. The static openers produce a File, and the
 * other methods refuse to work once its descriptor is gone. Fault checks come before the real
 * calls, so a test can make an operation fail without touching the disk. Creations, writes,
 * truncations and syncs are recorded only after they succeed, so the record holds no change the
 * system refused. ReadMap owns what map_read hands out, either a mapping or a copy in memory.
 */
#include "platform/fs/file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/fs/fault_injection.h"
#include "platform/fs/op_record.h"
#include "platform/fs/path.h"

namespace platform::fs {
namespace {

// DOS tells a missing file (2) from a missing directory on the way (3).
Status missing_or(int err, const std::string& host) {
  if (err != ENOENT) return Status::from_errno(err);
  std::size_t slash = host.find_last_of('/');
  // "/a/b.txt" gives "/a", "/b.txt" gives "/" and a bare "b.txt" gives the current directory. If
  // that parent is a directory, only the file is missing; otherwise the path is.
  std::string parent = slash == std::string::npos ? "." : (slash == 0 ? "/" : host.substr(0, slash));
  struct stat st {};
  if (stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return Status::from_errno(ENOENT);
  return Status::dos_error(ENOENT, dos::kPathNotFound);
}

Status injected_or(FaultOp op) {
  if (int e = take_fault(op)) return Status::from_errno(e);
  return Status();
}

}  // namespace

File::~File() {
  if (fd_ >= 0) ::close(fd_);
}

// The source is left with -1, so its destructor closes nothing and the descriptor keeps a single
// owner.
File::File(File&& other) noexcept : fd_(std::exchange(other.fd_, -1)), host_path_(std::move(other.host_path_)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    host_path_ = std::move(other.host_path_);
  }
  return *this;
}

Result<File> File::open(std::string_view path_text, OpenMode mode) {
  if (Status s = injected_or(FaultOp::open); !s.ok()) return s;
  Result<std::string> host = resolve(path_text);
  if (!host.ok()) return host.status();
  int fd = ::open(host.value().c_str(), (mode == OpenMode::read_only ? O_RDONLY : O_RDWR) | O_CLOEXEC);
  if (fd < 0) return missing_or(errno, host.value());
  struct stat st {};
  // A read-only open of a directory succeeds, so the type has to be checked here. Asking the
  // descriptor rather than the path means the answer is about the very file that was opened.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Status::from_errno(EACCES);
  }
  record_file_op(OpKind::open, fd, host.value());
  return File(fd, host.value());
}

Result<File> File::open_no_link(const std::string& host_path) {
  if (Status s = injected_or(FaultOp::open); !s.ok()) return s;
  // O_NOFOLLOW fails with ELOOP when the last component is a link, which is reported as access
  // denied. O_NONBLOCK keeps the open from waiting on a fifo that has no writer; the type check
  // then turns it away.
  int fd = ::open(host_path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ELOOP ? Status::from_errno(EACCES) : missing_or(errno, host_path);
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Status::from_errno(EACCES);
  }
  return File(fd, host_path);
}

Result<File> File::open_appending(const std::string& host_path) {
  if (Status s = injected_or(FaultOp::open); !s.ok()) return s;
  constexpr int kFlags = O_RDWR | O_APPEND | O_NOFOLLOW | O_CLOEXEC;
  bool made = true;
  // The exclusive create comes first because its success is what tells a new file from an existing
  // one. A link at the name gives EEXIST here and then ELOOP on the second open, so it is never
  // followed.
  int fd = ::open(host_path.c_str(), kFlags | O_CREAT | O_EXCL, 0666);
  if (fd < 0 && errno == EEXIST) {
    made = false;
    fd = ::open(host_path.c_str(), kFlags);
  }
  if (fd < 0) return errno == ELOOP ? Status::from_errno(EACCES) : missing_or(errno, host_path);
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Status::from_errno(EACCES);
  }
  if (made) record_file_op(OpKind::create, fd, host_path, 1);
  return File(fd, host_path);
}

Result<File> File::create(std::string_view path_text) {
  if (Status s = injected_or(FaultOp::create); !s.ok()) return s;
  Result<std::string> host = resolve(path_text);
  if (!host.ok()) return host.status();
  // An existing file is emptied in place and a link is followed to its target, unlike create_at,
  // which puts a new file at the name.
  int fd = ::open(host.value().c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return missing_or(errno, host.value());
  record_file_op(OpKind::create, fd, host.value(), 0);
  return File(fd, host.value());
}

Result<File> File::create_at(const std::string& host_path) {
  if (Status s = injected_or(FaultOp::create); !s.ok()) return s;
  // Removing the name first drops a link itself, not its target, and leaves the old contents to
  // whoever still has them open. If another file takes the name before the open below, O_EXCL
  // makes that open fail.
  if (::unlink(host_path.c_str()) != 0 && errno != ENOENT) return Status::from_errno(errno);
  record_path_op(OpKind::unlink, host_path);  // a name that was not there: nothing for a replay to do
  int fd = ::open(host_path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return missing_or(errno, host_path);
  record_file_op(OpKind::create, fd, host_path, 1);
  return File(fd, host_path);
}

Result<File> File::create_new(std::string_view path_text) {
  Result<std::string> host = resolve(path_text);
  if (!host.ok()) return host.status();
  return create_at(host.value());
}

// Reaching the end of the file is not an error: with 60 bytes left and n = 100 the status is good
// and *got is 60, so callers must compare the count.
Status File::read_at(std::uint64_t offset, void* buf, std::size_t n, std::size_t* got) const {
  *got = 0;
  if (fd_ < 0) return Status::dos_error(EBADF, dos::kFileNotOpen);
  if (Status s = injected_or(FaultOp::read); !s.ok()) return s;
  char* p = static_cast<char*>(buf);
  while (*got < n) {
    ssize_t r = ::pread(fd_, p + *got, n - *got, static_cast<off_t>(offset + *got));
    if (r < 0) {
      if (errno == EINTR) continue;
      return Status::dos_error(errno, dos::kDiskReadError);
    }
    if (r == 0) break;
    *got += static_cast<std::size_t>(r);
  }
  return Status();
}

Status File::append(const void* buf, std::size_t n) {
  if (fd_ < 0) return Status::dos_error(EBADF, dos::kFileNotOpen);
  if (int e = take_fault(FaultOp::write)) return Status::dos_error(e, dos::kDiskWriteError);
  ssize_t w;
  // Only an interrupted call that wrote nothing is repeated. The bytes go out in one write, so
  // that with O_APPEND the system picks the end of the file for all of them together.
  do {
    w = ::write(fd_, buf, n);
  } while (w < 0 && errno == EINTR);
  if (w < 0) return Status::dos_error(errno, dos::kDiskWriteError);
  // A regular file takes the whole write or fails (a full disk): a short
  // one is the disk's end, reported as a write error.
  if (static_cast<std::size_t>(w) != n) return Status::dos_error(ENOSPC, dos::kDiskWriteError);
  // The position now stands just past the new bytes, so their start is found by subtraction: 10
  // bytes ending at 110 are recorded at offset 100.
  const off_t end = ::lseek(fd_, 0, SEEK_CUR);
  record_file_op(OpKind::write, fd_, host_path_, static_cast<std::uint64_t>(end) - n,
                 std::string_view(static_cast<const char*>(buf), n));
  return Status();
}

Status File::write_at(std::uint64_t offset, const void* buf, std::size_t n) {
  if (fd_ < 0) return Status::dos_error(EBADF, dos::kFileNotOpen);
  if (int e = take_fault(FaultOp::write)) return Status::dos_error(e, dos::kDiskWriteError);
  const char* p = static_cast<const char*>(buf);
  std::size_t done = 0;
  while (done < n) {
    // A short write goes on from where it stopped; on a full disk the next call then reports the
    // error.
    ssize_t w = ::pwrite(fd_, p + done, n - done, static_cast<off_t>(offset + done));
    if (w < 0) {
      if (errno == EINTR) continue;
      return Status::dos_error(errno, dos::kDiskWriteError);
    }
    done += static_cast<std::size_t>(w);
  }
  record_file_op(OpKind::write, fd_, host_path_, offset, std::string_view(p, n));
  return Status();
}

Result<ReadMap> File::map_read(std::uint64_t length, MapPages pages) const {
  if (fd_ < 0) return Status::dos_error(EBADF, dos::kFileNotOpen);
  if (Status s = injected_or(FaultOp::read); !s.ok()) return s;
  struct stat st {};
  if (fstat(fd_, &st) != 0) return Status::dos_error(errno, dos::kDiskReadError);
  // Never past the end: a page there would fault on its first touch.
  const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(length, static_cast<std::uint64_t>(st.st_size)));
  ReadMap m;
  // mmap refuses a length of zero, so an empty file or request gets an empty map.
  if (n == 0) return m;
  // As they are first touched, by default: populating them up front
  // measured no faster for one reader of every page, and slower for one of
  // a few.
  const int populate = pages == MapPages::at_once ? MAP_POPULATE : 0;
  // The mapping stays valid after the File is closed, until the ReadMap releases it.
  void* p = ::mmap(nullptr, n, PROT_READ, MAP_SHARED | populate, fd_, 0);
  if (p != MAP_FAILED) {
    m.mapped_ = static_cast<const std::uint8_t*>(p);
    m.size_ = n;
    return m;
  }
  // Where the file cannot be mapped, its bytes are read into memory instead, cut to what arrived
  // in case the file has shrunk since fstat.
  m.copy_.resize(n);
  std::size_t got = 0;
  if (Status s = read_at(0, m.copy_.data(), n, &got); !s.ok()) return s;
  m.copy_.resize(got);
  return m;
}

ReadMap::~ReadMap() { release(); }

ReadMap& ReadMap::operator=(ReadMap&& other) noexcept {
  if (this != &other) {
    // The old mapping must go before its address is overwritten, or nothing could unmap it any
    // more.
    release();
    mapped_ = std::exchange(other.mapped_, nullptr);
    size_ = std::exchange(other.size_, 0);
    copy_ = std::move(other.copy_);
  }
  return *this;
}

void ReadMap::release() {
  // Unmapping can fail only for an address this class never holds.
  if (mapped_ != nullptr) ::munmap(const_cast<std::uint8_t*>(mapped_), size_);
  mapped_ = nullptr;
  size_ = 0;
  copy_.clear();
}

Result<std::uint64_t> File::size() const {
  if (fd_ < 0) return Status::dos_error(EBADF, dos::kFileNotOpen);
  struct stat st {};
  if (fstat(fd_, &st) != 0) return Status::from_errno(errno);
  return static_cast<std::uint64_t>(st.st_size);
}

Status File::truncate(std::uint64_t length) {
  if (fd_ < 0) return Status::dos_error(EBADF, dos::kFileNotOpen);
  // A length beyond the end extends the file with zero bytes.
  if (ftruncate(fd_, static_cast<off_t>(length)) != 0) return Status::dos_error(errno, dos::kDiskWriteError);
  record_file_op(OpKind::truncate, fd_, host_path_, length);
  return Status();
}

Status File::sync() {
  if (fd_ < 0) return Status::dos_error(EBADF, dos::kFileNotOpen);
  if (int e = take_fault(FaultOp::sync)) return Status::dos_error(e, dos::kDiskWriteError);
  // EINVAL means that the descriptor does not support syncing, which counts as success.
  if (fdatasync(fd_) != 0 && errno != EINVAL) return Status::dos_error(errno, dos::kDiskWriteError);
  record_file_op(OpKind::fsync, fd_, host_path_);
  return Status();
}

Status File::close() {
  if (fd_ < 0) return Status::dos_error(EBADF, dos::kFileNotOpen);
  // The descriptor is given up before anything can fail, so neither the destructor nor a second
  // call closes a number that may already belong to another file.
  int fd = std::exchange(fd_, -1);
  // An injected failure still closes the real descriptor, so a test does not leak it.
  if (int e = take_fault(FaultOp::close)) {
    ::close(fd);
    return Status::from_errno(e);
  }
  if (::close(fd) != 0) return Status::from_errno(errno);
  return Status();
}

}  // namespace platform::fs
