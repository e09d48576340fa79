#pragma once
// A record of every change the file layer makes to the disk, for the
// power-cut tests: when the environment variable KAVO_FS_RECORD names a
// file, each write, truncation, sync, creation, rename, exchange, removal,
// directory made or removed, stamp and mode change of the process (and of
// its threads and forked children) is appended to it once it has
// succeeded, in the order the calls returned. Without the variable nothing
// is recorded and each hook costs one branch.
//
// The record is a sequence of entries, each one header line of decimal
// fields and then its bytes:
//
//   <kind> <inode> <number> <path length> <second path length> <data length> LF
//   <path> <second path> <data>
//
// kind      what was done (OpKind's name: "write", "rename", ...)
// inode     the file's inode number for operations on an open file, else 0
// number    write: the offset; truncate: the length; rename: RenameKind;
//           create: 1 for a new file (O_EXCL), 0 for one emptied or made;
//           stamp: the modification time in seconds; chmod: the mode
// path      absolute host path (a relative one is made absolute against
//           the current directory when it is recorded)
// second    rename: the new name
// data      write: the bytes written
//
// Each entry is written with one write() on a descriptor opened with
// O_APPEND, so entries of threads and of forked children never interleave.
// The record's own writes are not recorded.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::fs {

enum class OpKind {
  open,       // an existing file opened (its inode named for the operations that follow)
  create,     // a file made or emptied
  write,      // bytes written at an offset
  truncate,   // the file's length set
  fsync,      // a file's data (and size) made current on disk
  rename,     // a name changed (see RenameKind)
  unlink,     // a name removed
  mkdir,      // a directory made
  rmdir,      // a directory removed
  dirsync,    // a directory's entries made current on disk
  fssync,     // the whole file system holding the path made current on disk ("/": every one, a sync())
  stamp,      // the modification time set
  chmod,      // the permission bits set
};

enum class RenameKind {
  replace = 0,     // a file at the new name goes in the same step
  no_replace = 1,  // the new name must be free
  exchange = 2,    // the two names exchange their files
};

std::string_view op_kind_name(OpKind kind);

// Records an operation on the open descriptor `fd` (whose inode it names)
// of the file at `path`.
void record_file_op(OpKind kind, int fd, std::string_view path, std::uint64_t number = 0,
                    std::string_view data = {});
// Records an operation on names.
void record_path_op(OpKind kind, std::string_view path, std::uint64_t number = 0, std::string_view second = {});

}  // namespace platform::fs
