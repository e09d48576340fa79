/*
 * Walks directory trees through open descriptors to remove them, strip special entries or compare
 * them, and checks or creates single directories. entries_of() returns a finished list, so a loop
 * may delete what it goes through. A removal starts in remove_tree(), which opens the parent;
 * Remover::remove() and empty() then call each other down the tree, subdirectories before files.
 * One Remover serves the whole removal, since it remembers whether the thorough pass has been
 * spent.
 */
#include "platform/fs/tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <vector>

#include "platform/fs/op_record.h"
#include "platform/fs/path.h"

namespace platform::fs {
namespace {

// O_NOFOLLOW makes the open fail on a link, so a directory swapped for a link after the listing is
// not entered.
constexpr int kDirFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

struct Entry {
  std::string name;
  bool directory;
  mode_t mode;
};

// The entries of an open directory but "." and "..", without following links.
std::vector<Entry> entries_of(int dir_fd) {
  std::vector<Entry> out;
  // closedir() closes the descriptor it was given, so it gets a duplicate and the caller's dir_fd
  // stays open.
  const int fd = dup(dir_fd);
  if (fd < 0) return out;
  DIR* d = fdopendir(fd);
  if (d == nullptr) {
    close(fd);
    return out;
  }
  rewinddir(d);  // the duplicate shares the position a former listing left at the end
  while (const dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    // An entry that has vanished, or that cannot be examined for want of search permission, is
    // left out; in a removal the later rmdir fails if it is still there.
    if (fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    out.push_back({name, S_ISDIR(st.st_mode), st.st_mode});
  }
  closedir(d);
  return out;
}

class Remover {
 public:
  Remover(const std::function<bool()>& stop, std::string& failed_dir) : stop_(stop), failed_dir_(failed_dir) {}

  // Empties the open directory `fd` (named `path`) and removes `name` from
  // `parent_fd`.
  TreeRemoval remove(int parent_fd, const std::string& name, const std::string& path) {
    const int fd = openat(parent_fd, name.c_str(), kDirFlags);
    // A file or a link fails to open with these flags and is unlinked as it stands. A directory
    // that cannot be opened lands here too; unlink refuses it, and the result is failed without a
    // thorough pass.
    if (fd < 0) {
      return removed(unlinkat(parent_fd, name.c_str(), 0), OpKind::unlink, path) ? TreeRemoval::removed : fail(path);
    }
    TreeRemoval r = empty(fd, path);
    close(fd);
    if (r != TreeRemoval::removed) return r;
    if (removed(unlinkat(parent_fd, name.c_str(), AT_REMOVEDIR), OpKind::rmdir, path)) return TreeRemoval::removed;
    // The flag lasts for the whole removal: if a/b used the pass and went, a failing rmdir of a
    // ends it as aborted, with failed_dir_ untouched.
    if (thorough_used_) return TreeRemoval::aborted;
    thorough_used_ = true;
    const int again = openat(parent_fd, name.c_str(), kDirFlags);
    if (again >= 0) {
      // Unlinking needs write and search permission on the directory itself. Only non-directories
      // are retried, so a subdirectory still inside makes the last rmdir fail.
      fchmod(again, S_IRWXU);
      remove_files(again, path);
      close(again);
    }
    return removed(unlinkat(parent_fd, name.c_str(), AT_REMOVEDIR), OpKind::rmdir, path) ? TreeRemoval::removed
                                                                                         : fail(path);
  }

 private:
  TreeRemoval empty(int fd, const std::string& path) {
    for (const Entry& e : entries_of(fd)) {
      // Asked before files too, though they go only after the loop, so a stop here leaves this
      // directory's own files in place.
      if (stop_ && stop_()) return TreeRemoval::stopped;
      if (!e.directory) continue;
      const TreeRemoval r = remove(fd, e.name, path + "/" + e.name);
      if (r != TreeRemoval::removed) return r;
    }
    remove_files(fd, path);
    return TreeRemoval::removed;
  }
  static void remove_files(int fd, const std::string& path) {
    for (const Entry& e : entries_of(fd)) {
      // A file that stays is not reported here; the caller's rmdir fails on it.
      if (!e.directory) removed(unlinkat(fd, e.name.c_str(), 0), OpKind::unlink, path + "/" + e.name);
    }
  }
  // True when the call removed the entry, which is then recorded.
  static bool removed(int rc, OpKind kind, const std::string& path) {
    if (rc != 0) return false;
    record_path_op(kind, path);
    return true;
  }
  TreeRemoval fail(const std::string& path) {
    failed_dir_ = path;
    return TreeRemoval::failed;
  }

  const std::function<bool()>& stop_;
  std::string& failed_dir_;
  bool thorough_used_ = false;
};

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return s;
}

// Every ordinary file below `fd` by its path in lower case, with its bytes.
void collect(int fd, const std::string& prefix, std::map<std::string, std::string>& out) {
  for (const Entry& e : entries_of(fd)) {
    // Docs/A.TXT gets the key docs/a.txt. Names that differ only in case share a key, and the
    // later one replaces the earlier; an empty directory leaves no key.
    const std::string key = prefix + lower(e.name);
    if (e.directory) {
      const int sub = openat(fd, e.name.c_str(), kDirFlags);
      if (sub < 0) continue;
      collect(sub, key + "/", out);
      close(sub);
    } else if (S_ISREG(e.mode)) {
      const int f = openat(fd, e.name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
      std::string bytes;
      char buf[65536];
      for (ssize_t got; f >= 0 && (got = read(f, buf, sizeof buf)) > 0;) bytes.append(buf, static_cast<std::size_t>(got));
      if (f >= 0) close(f);
      out[key] = std::move(bytes);
    } else {
      // The length is given because the text starts with a zero byte, where the constructor would
      // otherwise stop. Special entries of different kinds compare equal.
      out[key] = std::string("\0special", 8);
    }
  }
}

void remove_specials(int fd) {
  for (const Entry& e : entries_of(fd)) {
    if (e.directory) {
      const int sub = openat(fd, e.name.c_str(), kDirFlags);
      if (sub < 0) continue;
      remove_specials(sub);
      close(sub);
    } else if (!S_ISREG(e.mode)) {
      unlinkat(fd, e.name.c_str(), 0);
    }
  }
}

}  // namespace

Result<std::string> own_real_directory(std::string_view path_text) {
  Result<std::string> host = resolve(path_text);
  if (!host.ok()) return host.status();
  struct stat st {};
  if (lstat(host.value().c_str(), &st) != 0) return Status::from_errno(errno);
  if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return Status::from_errno(EACCES);
  return host;
}

Status make_private_dir(std::string_view path_text) {
  Result<std::string> host = resolve(path_text);
  if (!host.ok()) return host.status();
  // mkdir fails on a path that exists, so success means the directory is new.
  if (mkdir(host.value().c_str(), S_IRWXU) != 0) return Status::from_errno(errno);
  record_path_op(OpKind::mkdir, host.value());
  return Status();
}

TreeRemoval remove_tree(const std::string& host_dir, const std::function<bool()>& stop, std::string& failed_dir) {
  // /tmp/work splits into /tmp and work, /work into / and work, plain work into . and work. A
  // trailing slash would leave an empty name, which can be neither opened nor removed.
  const std::size_t slash = host_dir.find_last_of('/');
  const std::string parent = slash == std::string::npos ? "." : (slash == 0 ? "/" : host_dir.substr(0, slash));
  const std::string name = slash == std::string::npos ? host_dir : host_dir.substr(slash + 1);
  const int parent_fd = open(parent.c_str(), kDirFlags);
  if (parent_fd < 0) {
    failed_dir = host_dir;
    return TreeRemoval::failed;
  }
  Remover r(stop, failed_dir);
  const TreeRemoval result = r.remove(parent_fd, name, host_dir);
  close(parent_fd);
  return result;
}

void remove_special_entries(const std::string& host_dir) {
  const int fd = open(host_dir.c_str(), kDirFlags);
  if (fd < 0) return;
  remove_specials(fd);
  close(fd);
}

bool has_entries(const std::string& host_dir) {
  const int fd = open(host_dir.c_str(), kDirFlags);
  if (fd < 0) return false;
  const bool any = !entries_of(fd).empty();
  close(fd);
  return any;
}

bool same_files(const std::string& host_a, const std::string& host_b) {
  std::map<std::string, std::string> a, b;
  for (auto [host, out] : {std::pair{&host_a, &a}, std::pair{&host_b, &b}}) {
    const int fd = open(host->c_str(), kDirFlags);
    if (fd < 0) return false;
    collect(fd, "", *out);
    close(fd);
  }
  return a == b;
}

bool same_contents(const std::string& host_a, const std::string& host_b) {
  std::string bytes[2];
  const std::string* paths[2] = {&host_a, &host_b};
  for (int i = 0; i < 2; ++i) {
    const int f = open(paths[i]->c_str(), O_RDONLY | O_CLOEXEC);
    if (f < 0) return false;
    char buf[65536];
    for (ssize_t got; (got = read(f, buf, sizeof buf)) > 0;) bytes[i].append(buf, static_cast<std::size_t>(got));
    close(f);
  }
  return bytes[0] == bytes[1];
}

FileIdentity file_identity(std::string_view path_text) {
  Result<std::string> host = resolve(path_text);
  struct stat st {};
  // stat follows links, so the identity is the target's. A missing file keeps the size -1, which
  // sets it apart from an existing one.
  if (!host.ok() || stat(host.value().c_str(), &st) != 0) return {};
  // For the time, 2 s and 5 ns become 2000000005; the cast comes first so that the multiplication
  // is done in 64 bits.
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
          static_cast<std::int64_t>(st.st_size),
          static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

}  // namespace platform::fs
