/*
 * Each operation here turns a path text into a host path, makes one or a few system calls on it
 * and gives the outcome back as a Status or a Result. The work of finding the spelling on disk is
 * left to resolve, or to resolve_directory where an empty text has to mean the root. Because
 * resolve also succeeds for a name that is not there, a missing file usually shows up as the
 * failure of the system call that follows. Changes to the disk go to the operation record only
 * after their call has succeeded, and many of them first ask take_fault whether a test wants them
 * to fail.
 */
#include "platform/fs/fs_ops.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fs/dir_search.h"
#include "platform/fs/dos_stamp.h"
#include "platform/fs/fault_injection.h"
#include "platform/fs/op_record.h"
#include "platform/fs/path.h"

namespace platform::fs {
namespace {

Status from_call(int rc) { return rc == 0 ? Status() : Status::from_errno(errno); }

// from_call, with the change recorded when it was made.
Status recorded(int rc, OpKind kind, const std::string& path, std::uint64_t number = 0,
                const std::string& second = {}) {
  // Recording is skipped on failure, so errno still belongs to the failed call when from_call
  // reads it.
  if (rc == 0) record_path_op(kind, path, number, second);
  return from_call(rc);
}

// stat follows links, so a link and its target count as one file, as do two hard links. When
// either path is missing the answer is false.
bool same_file(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// "/a/b" gives "/a", "/a" gives "/" and a bare "a" gives ".", so repeated calls always end at "/"
// or ".".
std::string parent_of(const std::string& p) {
  std::size_t slash = p.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return p.substr(0, slash);
}

// `sync` (fsync or syncfs) on a descriptor of the directory. A file system
// that cannot sync (EINVAL) has nothing to make current.
Status sync_host_directory(const std::string& host_dir, int (*sync)(int), OpKind kind) {
  // A directory cannot be opened for writing, and a read-only descriptor is enough for both kinds
  // of sync. O_DIRECTORY makes a plain file fail here.
  const int fd = ::open(host_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Status::from_errno(errno);
  Status s;
  if (sync(fd) != 0 && errno != EINVAL) s = Status::dos_error(errno, dos::kDiskWriteError);
  if (s.ok()) record_path_op(kind, host_dir);
  ::close(fd);
  // The status was built before the close, which may overwrite errno.
  return s;
}

}  // namespace

bool directory_readable(std::string_view path_text) {
  Result<std::string> host = resolve_directory(path_text);
  if (!host.ok()) return false;
  DIR* d = opendir(host.value().c_str());
  if (d == nullptr) return false;
  closedir(d);
  return true;
}

bool same_place(std::string_view a_text, std::string_view b_text) {
  Result<std::string> a = resolve_directory(a_text);
  Result<std::string> b = resolve_directory(b_text);
  // Two texts naming the same missing directory are not the same place, since there is no inode to
  // compare.
  return a.ok() && b.ok() && same_file(a.value(), b.value());
}

bool file_exists(std::string_view path_text) {
  DirSearch s;
  return s.find_first(path_text, 0).ok();
}

Status rename_file(std::string_view from_text, std::string_view to_text) {
  // A nonzero value is the errno to report; returning it before anything is resolved leaves the
  // disk as it was.
  if (int e = take_fault(FaultOp::rename)) return Status::from_errno(e);
  Result<std::string> from = resolve(from_text);
  if (!from.ok()) return from.status();
  Result<std::string> to = resolve(to_text);
  if (!to.ok()) return to.status();
  // Renaming "A.TXT" to "a.txt" resolves both texts to the one entry on disk. Without this test
  // the call below would find the new name taken and answer "access denied".
  if (same_file(from.value(), to.value())) return Status();
  if (renameat2(AT_FDCWD, from.value().c_str(), AT_FDCWD, to.value().c_str(), RENAME_NOREPLACE) == 0) {
    record_path_op(OpKind::rename, from.value(), static_cast<std::uint64_t>(RenameKind::no_replace), to.value());
    return Status();
  }
  if (errno == EEXIST) return Status::from_errno(EACCES);
  // EINVAL also comes from moving a directory beneath itself; the plain rename below then refuses
  // that again.
  if (errno != EINVAL && errno != ENOSYS) return Status::from_errno(errno);
  // A file system without RENAME_NOREPLACE: check, then rename.
  struct stat st {};
  // lstat, not stat, so that a link whose target is gone still counts as a name in use.
  if (lstat(to.value().c_str(), &st) == 0) return Status::from_errno(EACCES);
  return recorded(::rename(from.value().c_str(), to.value().c_str()), OpKind::rename, from.value(),
                  static_cast<std::uint64_t>(RenameKind::no_replace), to.value());
}

Status replace_file(std::string_view from_text, std::string_view to_text) {
  if (int e = take_fault(FaultOp::rename)) return Status::from_errno(e);
  Result<std::string> from = resolve(from_text);
  if (!from.ok()) return from.status();
  Result<std::string> to = resolve(to_text);
  if (!to.ok()) return to.status();
  return recorded(::rename(from.value().c_str(), to.value().c_str()), OpKind::rename, from.value(),
                  static_cast<std::uint64_t>(RenameKind::replace), to.value());
}

Status exchange_files(std::string_view a_text, std::string_view b_text) {
  if (int e = take_fault(FaultOp::rename)) return Status::from_errno(e);
  Result<std::string> a = resolve(a_text);
  if (!a.ok()) return a.status();
  Result<std::string> b = resolve(b_text);
  if (!b.ok()) return b.status();
  // There is no fallback to plain renames, which would leave a moment with one of the names
  // missing.
  return recorded(renameat2(AT_FDCWD, a.value().c_str(), AT_FDCWD, b.value().c_str(), RENAME_EXCHANGE),
                  OpKind::rename, a.value(), static_cast<std::uint64_t>(RenameKind::exchange), b.value());
}

Status remove_file(std::string_view path_text) {
  if (int e = take_fault(FaultOp::remove)) return Status::from_errno(e);
  Result<std::string> host = resolve(path_text);
  if (!host.ok()) return host.status();
  return recorded(::unlink(host.value().c_str()), OpKind::unlink, host.value());
}

Status sync_directory(std::string_view path_text) {
  if (int e = take_fault(FaultOp::sync)) return Status::dos_error(e, dos::kDiskWriteError);
  Result<std::string> host = resolve_directory(path_text);
  if (!host.ok()) return host.status();
  return sync_host_directory(host.value(), ::fsync, OpKind::dirsync);
}

Status sync_directory_holding(const std::string& host_path) {
  if (int e = take_fault(FaultOp::sync)) return Status::dos_error(e, dos::kDiskWriteError);
  return sync_host_directory(parent_of(host_path), ::fsync, OpKind::dirsync);
}

Status sync_file_system(std::string_view path_text) {
  if (int e = take_fault(FaultOp::sync)) return Status::dos_error(e, dos::kDiskWriteError);
  Result<std::string> host = resolve_directory(path_text);
  if (!host.ok()) return host.status();
  return sync_host_directory(host.value(), ::syncfs, OpKind::fssync);
}

Status remove_at(const std::string& host_path) {
  return recorded(::unlink(host_path.c_str()), OpKind::unlink, host_path);
}

Status make_dir(std::string_view path_text) {
  if (int e = take_fault(FaultOp::make_dir)) return Status::from_errno(e);
  Result<std::string> host = resolve(path_text);
  if (!host.ok()) return host.status();
  if (::mkdir(host.value().c_str(), 0777) != 0) {
    // A name already taken is reported as "access denied", as rename_file does.
    return Status::from_errno(errno == EEXIST ? EACCES : errno);
  }
  record_path_op(OpKind::mkdir, host.value());
  return Status();
}

Status remove_dir(std::string_view path_text) {
  Result<std::string> host = resolve(path_text);
  if (!host.ok()) return host.status();
  return recorded(::rmdir(host.value().c_str()), OpKind::rmdir, host.value());
}

Status change_dir(std::string_view path_text) {
  Result<std::string> host = resolve(path_text);
  if (!host.ok()) return host.status();
  // Whatever the errno, the DOS code is "path not found". A successful change alters what every
  // later relative path means, but nothing on disk, so it is not recorded.
  if (::chdir(host.value().c_str()) != 0) return Status::dos_error(errno, dos::kPathNotFound);
  return Status();
}

Result<std::string> current_dir() {
  char buf[4096];
  if (::getcwd(buf, sizeof buf) == nullptr) return Status::from_errno(errno);
  return std::string(buf);
}

Result<std::int64_t> free_space(std::string_view path_text) {
  Result<std::string> host = resolve(path_text);
  if (!host.ok()) return host.status();
  std::string p = host.value();
  struct statvfs vfs {};
  while (statvfs(p.c_str(), &vfs) != 0) {
    // Only a missing path moves the search up: for "/data/new/list" with just "/data" present, it
    // asks about "/data/new" and then "/data". Other errors end it.
    if (errno != ENOENT || p == "/" || p == ".") return Status::from_errno(errno);
    p = parent_of(p);
  }
  // f_bavail counts the blocks open to ordinary users, in units of f_frsize: 1000 blocks of 4096
  // give 4096000 bytes. Both are widened first so that the product is made in 64 bits.
  return static_cast<std::int64_t>(vfs.f_bavail) * static_cast<std::int64_t>(vfs.f_frsize);
}

Result<std::uint32_t> get_stamp(std::string_view path_text) {
  Result<std::string> host = resolve(path_text);
  if (!host.ok()) return host.status();
  struct stat st {};
  if (stat(host.value().c_str(), &st) != 0) return Status::from_errno(errno);
  return stamp_from_time(st.st_mtime);
}

Status set_stamp(std::string_view path_text, std::uint32_t stamp) {
  std::optional<std::time_t> t = time_from_stamp(stamp);
  if (!t) return Status::dos_error(EINVAL, dos::kInvalidData);
  Result<std::string> host = resolve(path_text);
  if (!host.ok()) return host.status();
  timespec times[2];
  times[0].tv_sec = 0;
  // Leaves the access time alone; tv_sec is ignored beside this value.
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = *t;
  times[1].tv_nsec = 0;
  return recorded(utimensat(AT_FDCWD, host.value().c_str(), times, 0), OpKind::stamp, host.value(),
                  static_cast<std::uint64_t>(*t));
}

Status set_read_only(std::string_view path_text, bool read_only) {
  Result<std::string> host = resolve(path_text);
  if (!host.ok()) return host.status();
  struct stat st {};
  if (stat(host.value().c_str(), &st) != 0) return Status::from_errno(errno);
  // Drops the file type bits of st_mode and keeps the permission, set-id and sticky bits.
  mode_t mode = st.st_mode & 07777;
  // Write permission is taken from everyone but given back to the owner alone, so a round trip can
  // narrow the mode: 0664 becomes 0444 and then 0644.
  mode = read_only ? (mode & ~mode_t{0222}) : (mode | S_IWUSR);
  return recorded(chmod(host.value().c_str(), mode), OpKind::chmod, host.value(), mode);
}

}  // namespace platform::fs
