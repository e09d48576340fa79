#pragma once
// Whole directories: the working directory the archivers unpack into, its
// removal without ever following a link, and the checks made on what an
// outside program left in it.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/base/status.h"

namespace platform::fs {

// The host path of a directory that is a real one (no link) and the user's
// own; an error otherwise.
Result<std::string> own_real_directory(std::string_view path_text);

// Makes a directory only the user may enter (0700).
Status make_private_dir(std::string_view path_text);

enum class TreeRemoval {
  removed,  // the directory and everything below it are gone
  stopped,  // `stop` said so before an entry: part of the tree is left
  aborted,  // a second directory could not be removed even after the thorough pass
  failed,   // a directory could not be removed after the thorough pass: `failed_dir`
};

// Removes the directory (a host path) and everything below it, relative to
// open directory handles: links are removed, never followed. The first pass
// removes every non-directory; a directory that will not go then gets a
// thorough pass (u+rwx first) once per removal.
TreeRemoval remove_tree(const std::string& host_dir, const std::function<bool()>& stop, std::string& failed_dir);

// Removes, without following them, every entry below the directory that is
// neither an ordinary file nor a directory (links, devices, fifos, sockets).
void remove_special_entries(const std::string& host_dir);

// True when the directory holds an entry other than "." and "..".
bool has_entries(const std::string& host_dir);

// True when both trees hold the same ordinary files (names compared in any
// case) with the same bytes.
bool same_files(const std::string& host_a, const std::string& host_b);

// True when both files (host paths) hold the same bytes.
bool same_contents(const std::string& host_a, const std::string& host_b);

// What tells one file from another that once had its path.
struct FileIdentity {
  std::uint64_t device = 0, inode = 0;
  std::int64_t size = -1, modified_ns = 0;
  bool operator==(const FileIdentity&) const = default;
};
// The identity of the file at the path; a default one when it has none.
FileIdentity file_identity(std::string_view path_text);

}  // namespace platform::fs
