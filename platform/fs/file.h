#pragma once
// An open file with positioned reads and writes: the one way the system's
// record files, index files and text files reach the disk.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/status.h"
#include "platform/fs/read_map.h"

namespace platform::fs {

enum class OpenMode { read_only, read_write };

class File {
 public:
  File() = default;
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Opens an existing file; a directory is "access denied".
  static Result<File> open(std::string_view path_text, OpenMode mode);
  // Opens an existing file at exactly this host path for reading, never
  // through a link (O_NOFOLLOW) and never blocking on a device or a pipe:
  // for a file someone outside put there (a mailer's inbound). Anything
  // but a regular file is "access denied".
  static Result<File> open_no_link(const std::string& host_path);
  // A file at exactly this host path opened to add to its end (O_APPEND),
  // made when it is not there, never through a link (O_NOFOLLOW): for a log
  // that several programs add to, each line one write at the end. Anything
  // but a regular file is "access denied".
  static Result<File> open_appending(const std::string& host_path);
  // Creates the file, or empties the existing one (an entry whose name differs
  // only in case is reused), opened for reading and writing.
  static Result<File> create(std::string_view path_text);
  // A new file at exactly this host path, without looking for a case twin:
  // for the system's own temporary, journal and mark files and hidden
  // copies. Whatever stands at the name (a leftover of a killed run, or a
  // link someone planted) is unlinked first, which removes a link and never
  // its target, and the file is then made with O_EXCL|O_NOFOLLOW, so that
  // nothing is ever written through a link.
  static Result<File> create_at(const std::string& host_path);
  // The same for a path text, at the name as it is spelled on disk (an
  // entry whose name differs only in case is the one replaced).
  static Result<File> create_new(std::string_view path_text);

  bool is_open() const { return fd_ >= 0; }
  const std::string& host_path() const { return host_path_; }

  // Reads up to `n` bytes at `offset`; `*got` is what was read (short at end of file).
  Status read_at(std::uint64_t offset, void* buf, std::size_t n, std::size_t* got) const;
  // Writes all `n` bytes at `offset`, extending the file if needed.
  Status write_at(std::uint64_t offset, const void* buf, std::size_t n);
  // For a file open_appending opened: the bytes at its end, in one write,
  // wherever another program's additions left the end.
  Status append(const void* buf, std::size_t n);
  // The first `length` bytes (fewer at the end of the file) in memory: see
  // ReadMap. Fails as read_at does.
  Result<ReadMap> map_read(std::uint64_t length, MapPages pages = MapPages::as_touched) const;
  Result<std::uint64_t> size() const;
  Status truncate(std::uint64_t length);
  // Makes what was written, size included, current on disk.
  Status sync();
  Status close();

 private:
  File(int fd, std::string host_path) : fd_(fd), host_path_(std::move(host_path)) {}
  int fd_ = -1;
  std::string host_path_;
};

}  // namespace platform::fs
