#include "platform/fs/op_record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform::fs {
namespace {

constexpr std::array<std::string_view, 13> kKindNames = {
    "open", "create", "write", "truncate", "fsync", "rename", "unlink",
    "mkdir", "rmdir", "dirsync", "fssync", "stamp", "chmod",
};

// A run that was asked for a record and cannot write it would hand the test
// a record that lies by omission: it stops at once instead.
[[noreturn]] void record_failed(const char* what) {
  const std::string line = std::string("KAVO_FS_RECORD: cannot ") + what + ": " + std::strerror(errno) + "\n";
  (void)!::write(STDERR_FILENO, line.data(), line.size());
  std::abort();
}

// The record's descriptor, or -1 when none was asked for: the variable is
// read once, on the first operation of the process.
int record_fd() {
  static const int fd = [] {
    const char* name = std::getenv("KAVO_FS_RECORD");
    if (name == nullptr || *name == '\0') return -1;
    const int opened = ::open(name, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (opened < 0) record_failed("open the record");
    return opened;
  }();
  return fd;
}

std::string absolute(std::string_view path) {
  if (path.empty() || path.front() == '/') return std::string(path);
  char cwd[4096];
  if (::getcwd(cwd, sizeof cwd) == nullptr) record_failed("read the current directory");
  return std::string(cwd) + "/" + std::string(path);
}

void append(int fd, OpKind kind, std::uint64_t inode, std::uint64_t number, std::string_view path,
            std::string_view second, std::string_view data) {
  const std::string first = absolute(path);
  const std::string other = second.empty() ? std::string() : absolute(second);
  std::string entry = std::string(op_kind_name(kind)) + " " + std::to_string(inode) + " " + std::to_string(number) +
                      " " + std::to_string(first.size()) + " " + std::to_string(other.size()) + " " +
                      std::to_string(data.size()) + "\n";
  entry.reserve(entry.size() + first.size() + other.size() + data.size());
  entry += first;
  entry += other;
  entry += data;
  // One call, so that no other thread's or child's entry lands inside this one.
  const ssize_t put = ::write(fd, entry.data(), entry.size());
  if (put != static_cast<ssize_t>(entry.size())) record_failed("write the record");
}

}  // namespace

std::string_view op_kind_name(OpKind kind) { return kKindNames.at(static_cast<std::size_t>(kind)); }

void record_file_op(OpKind kind, int fd, std::string_view path, std::uint64_t number, std::string_view data) {
  const int to = record_fd();
  if (to < 0) return;
  struct stat st {};
  if (::fstat(fd, &st) != 0) record_failed("read the inode of a recorded file");
  append(to, kind, static_cast<std::uint64_t>(st.st_ino), number, path, {}, data);
}

void record_path_op(OpKind kind, std::string_view path, std::uint64_t number, std::string_view second) {
  const int to = record_fd();
  if (to < 0) return;
  append(to, kind, 0, number, path, second, {});
}

}  // namespace platform::fs
