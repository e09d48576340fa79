#include "platform/fs/dir_search.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <unordered_map>

#include "platform/fs/dos_name.h"
#include "platform/fs/dos_stamp.h"
#include "platform/fs/path.h"

namespace platform::fs {
namespace {

Status no_more_files() { return Status::dos_error(ENOENT, dos::kNoMoreFiles); }

std::uint8_t attributes_of(std::string_view host_name, const struct stat& st) {
  std::uint8_t a = 0;
  if (S_ISDIR(st.st_mode)) a |= attr::kDirectory;
  else a |= attr::kArchive;
  if ((st.st_mode & 0222) == 0) a |= attr::kReadOnly;
  if (!host_name.empty() && host_name[0] == '.') a |= attr::kHidden;
  return a;
}

bool wanted(std::uint8_t a, std::uint8_t mask) {
  if ((a & attr::kDirectory) && !(mask & attr::kDirectory)) return false;
  if ((a & attr::kHidden) && !(mask & attr::kHidden)) return false;
  return true;
}

// Where an entry is asked about: by its whole path, or (in a listing) by its
// name in the open directory, which spares the system the walk of the path.
struct StatPlace {
  int dir_fd = -1;
  const char* name = nullptr;
};

int stat_entry(const std::string& host_path, StatPlace at, bool follow, struct stat& st) {
  if (at.dir_fd >= 0) return fstatat(at.dir_fd, at.name, &st, follow ? 0 : AT_SYMLINK_NOFOLLOW);
  return follow ? stat(host_path.c_str(), &st) : lstat(host_path.c_str(), &st);
}

// Builds the entry for one host name, or returns false when DOS would not see
// it or its name does not match the pattern (empty: any name). The name is
// looked at before the disk is asked about the entry.
bool make_entry(const std::string& host_path, std::string_view host_name, std::uint8_t mask, DirEntry& out,
                std::string_view pattern = {}, StatPlace at = {}) {
  std::optional<std::string> dos = dos_name_of(host_name);
  if (!dos) return false;
  if (!pattern.empty() && !matches_pattern(pattern, *dos)) return false;
  // lstat first: for all but a link it is the one call, and it tells a link.
  struct stat st {};
  if (stat_entry(host_path, at, false, st) != 0) return false;
  const bool link = S_ISLNK(st.st_mode);
  if (link && stat_entry(host_path, at, true, st) != 0) return false;  // dangling link: nothing there
  if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) return false;
  std::uint8_t a = attributes_of(host_name, st);
  if (!wanted(a, mask)) return false;
  out.name = std::move(*dos);
  out.size = S_ISDIR(st.st_mode) ? 0 : static_cast<std::int64_t>(st.st_size);
  out.attributes = a;
  out.stamp = stamp_from_time(st.st_mtime);
  out.host_path = host_path;
  out.link = link;
  return true;
}

// Splits "C:\DIR\*.ZIP" into the directory text and the name pattern.
void split_pattern(std::string_view text, std::string_view& dir, std::string_view& name) {
  std::size_t cut = text.find_last_of("/\\");
  if (cut == std::string_view::npos && text.size() >= 2 && text[1] == ':') cut = 1;
  if (cut == std::string_view::npos) {
    dir = {};
    name = text;
  } else {
    dir = text.substr(0, cut + 1);
    name = text.substr(cut + 1);
  }
}

std::string host_dir_path(const std::string& dir, const char* name) {
  if (dir.empty()) return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

bool ascii_upper(std::string_view name, std::string& out) {
  out.assign(name);
  for (char& c : out) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return true;
}

}  // namespace

Status DirSearch::find_first(std::string_view pattern_text, std::uint8_t attribute_mask) {
  return find(pattern_text, attribute_mask, false);
}

Status DirSearch::find_first_indexed(std::string_view pattern_text, std::uint8_t attribute_mask) {
  return find(pattern_text, attribute_mask, true);
}

Status DirSearch::find(std::string_view pattern_text, std::uint8_t attribute_mask, bool indexed) {
  entries_.clear();
  spellings_.clear();
  pos_ = 0;
  indexed_ = false;
  std::string_view dir_text, pattern;
  split_pattern(pattern_text, dir_text, pattern);
  if (pattern.empty()) return no_more_files();
  if (!has_wildcards(pattern)) {
    DirEntry e;
    Status s = find_file(pattern_text, attribute_mask, e);
    if (!s.ok()) return s;
    entries_.push_back(std::move(e));
    return Status();
  }
  std::string dir;
  if (!dir_text.empty()) {
    Result<std::string> r = resolve(dir_text);
    if (!r.ok()) return r.status();
    dir = r.value();
  }
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return Status::dos_error(errno, dos::kPathNotFound);
  std::unordered_map<std::string, std::size_t> seen;  // DOS name -> index in entries_
  std::string spelt;
  while (dirent* de = readdir(d)) {
    if (indexed && ascii_upper(de->d_name, spelt)) ++spellings_[spelt];
    DirEntry e;
    if (!make_entry(host_dir_path(dir, de->d_name), de->d_name, attribute_mask, e, pattern, {dirfd(d), de->d_name})) {
      continue;
    }
    auto [it, fresh] = seen.emplace(e.name, entries_.size());
    if (fresh) {
      entries_.push_back(std::move(e));
    } else if (e.name == de->d_name) {
      // The entry spelt exactly as DOS names it is the one an open of that name finds.
      entries_[it->second] = std::move(e);
    }
  }
  closedir(d);
  indexed_ = indexed;
  if (entries_.empty()) return no_more_files();
  std::sort(entries_.begin(), entries_.end(),
            [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return Status();
}

const DirEntry* DirSearch::known_entry(std::string_view name) const {
  std::string key;
  if (!indexed_ || !ascii_upper(name, key)) return nullptr;
  // A case lookup of the path picks one of several spellings by directory
  // order or by the exact spelling: then only the disk can tell.
  auto spelt = spellings_.find(key);
  if (spelt == spellings_.end() || spelt->second != 1) return nullptr;
  auto at = std::lower_bound(entries_.begin(), entries_.end(), key,
                             [](const DirEntry& e, const std::string& k) { return e.name < k; });
  return at != entries_.end() && at->name == key ? &*at : nullptr;
}

Status DirSearch::find_next() {
  if (pos_ + 1 >= entries_.size()) return no_more_files();
  ++pos_;
  return Status();
}

Status find_file(std::string_view path_text, std::uint8_t attribute_mask, DirEntry& out) {
  Result<std::string> r = resolve(path_text);
  if (!r.ok()) return r.status();
  const std::string& host = r.value();
  std::size_t slash = host.find_last_of('/');
  std::string_view host_name = slash == std::string::npos ? std::string_view(host)
                                                          : std::string_view(host).substr(slash + 1);
  if (!make_entry(host, host_name, attribute_mask, out)) return no_more_files();
  return Status();
}

}  // namespace platform::fs
