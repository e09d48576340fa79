#include "platform/fs/path.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/base/cp437.h"

namespace platform::fs {
namespace {

std::string upper_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// The key under which a name is looked up: its code page 437 spelling (a
// host name in UTF-8 read as the characters it spells) in ASCII upper case.
// A DOS name "K\x81P.ZIP" thus finds the host file "KüP.ZIP" as well as one
// written with the byte 0x81.
std::string lookup_key(std::string_view name) {
  std::optional<std::string> cp437 = cp437_from_host(name);
  return upper_ascii(cp437 ? *cp437 : name);
}

// Case-insensitive lookups scan a directory; a board of many files does many
// lookups in few directories, so listings are kept. A kept listing is only a
// hint: a hit is checked on disk, and a miss is believed only while the
// directory's modification time is the one the listing was read at (every
// entry made, renamed or removed changes it), else the directory is read
// again. So a change made a moment ago is never missed, and a miss in a
// large directory that did not change costs one stat, not a listing.
struct Listing {
  std::unordered_map<std::string, std::string> names;  // lookup key -> first host name
  struct timespec mtime {};
  bool mapped = false;  // names filled; else only scanned at mtime, once
  std::string scanned;  // what the scan found
};

constexpr std::size_t kMaxListings = 64;
std::unordered_map<std::string, Listing> g_listings;

bool exists_exactly(const std::string& p);
std::string with_slash(std::string dir);

bool modified_at(const std::string& dir, struct timespec& mtime) {
  struct stat st {};
  if (stat(dir.empty() ? "." : dir.c_str(), &st) != 0) return false;
  mtime = st.st_mtim;
  return true;
}

bool same_time(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

Listing& listing_of(const std::string& dir) {
  if (g_listings.size() >= kMaxListings && g_listings.find(dir) == g_listings.end()) g_listings.clear();
  return g_listings[dir];
}

const Listing* read_listing(const std::string& dir) {
  struct timespec before {};
  if (!modified_at(dir, before)) return nullptr;
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return nullptr;
  Listing& l = listing_of(dir);
  l.names.clear();
  while (dirent* e = readdir(d)) l.names.emplace(lookup_key(e->d_name), e->d_name);
  closedir(d);
  // A change while the directory was being read leaves no time to trust.
  struct timespec after {};
  l.mtime = modified_at(dir, after) && same_time(before, after) ? before : timespec{-1, 0};
  l.mapped = true;
  return &l;
}

// A name is looked for as code page 437 bytes and, when it is UTF-8 (a
// Linux path text), also as the characters it spells.
const std::string* lookup(const Listing* l, std::string_view name) {
  if (l == nullptr) return nullptr;
  auto it = l->names.find(upper_ascii(name));
  if (it == l->names.end()) it = l->names.find(lookup_key(name));
  return it == l->names.end() ? nullptr : &it->second;
}

bool is_ascii(std::string_view s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// The entry's lookup key equals `key` (a name of plain ASCII compared
// without making its key).
bool has_key(const char* entry, const std::string& key) {
  const std::string_view e(entry);
  if (!is_ascii(e)) return lookup_key(e) == key;
  if (e.size() != key.size()) return false;
  for (std::size_t i = 0; i < e.size(); ++i) {
    const char c = e[i] >= 'a' && e[i] <= 'z' ? static_cast<char>(e[i] - 'a' + 'A') : e[i];
    if (c != key[i]) return false;
  }
  return true;
}

// One pass over the directory for one name, as lookup() would answer it
// from a listing: the first entry of the name's upper-case key, else the
// first of its characters' key. No map is made.
const std::string* scan_for(const std::string& dir, std::string_view name, Listing& l) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return nullptr;
  const std::string upper = upper_ascii(name), spelled = lookup_key(name);
  std::optional<std::string> by_upper, by_spelled;
  while (dirent* e = readdir(d)) {
    if (!by_upper && has_key(e->d_name, upper)) by_upper = e->d_name;
    else if (!by_spelled && spelled != upper && has_key(e->d_name, spelled)) by_spelled = e->d_name;
    if (by_upper) break;
  }
  closedir(d);
  if (!by_upper && !by_spelled) return nullptr;
  l.scanned = by_upper ? *by_upper : *by_spelled;
  return &l.scanned;
}

// A directory asked about for the first time since it changed is scanned
// for the name alone, which costs a fraction of making its listing (a list
// writer changes each directory it asks about); one asked about again while
// unchanged is listed, for the lookups that follow (an import asks about
// every file of a directory).
const std::string* find_case_insensitive(const std::string& dir, std::string_view name) {
  auto kept = g_listings.find(dir);
  struct timespec now {};
  if (kept != g_listings.end() && kept->second.mapped) {
    const std::string* hit = lookup(&kept->second, name);
    if (hit != nullptr && exists_exactly(with_slash(dir) + *hit)) return hit;
    if (hit == nullptr && kept->second.mtime.tv_sec != -1 && modified_at(dir, now) &&
        same_time(now, kept->second.mtime)) {
      return nullptr;  // the directory is as it was listed
    }
    return lookup(read_listing(dir), name);
  }
  if (!modified_at(dir, now)) return nullptr;
  if (kept != g_listings.end() && same_time(now, kept->second.mtime)) return lookup(read_listing(dir), name);
  Listing& l = listing_of(dir);
  l.mapped = false;
  l.names.clear();
  l.mtime = now;
  return scan_for(dir, name, l);
}

bool exists_exactly(const std::string& p) {
  struct stat st {};
  return lstat(p.c_str(), &st) == 0;
}

std::string with_slash(std::string dir) {
  if (!dir.empty() && dir.back() != '/') dir.push_back('/');
  return dir;
}

std::vector<std::string_view> components(std::string_view rest) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < rest.size()) {
    std::size_t j = rest.find('/', i);
    if (j == std::string_view::npos) j = rest.size();
    if (j > i) out.push_back(rest.substr(i, j - i));
    i = j + 1;
  }
  return out;
}

std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The spellings of an ASCII name that DOS and Linux tools write (all upper,
// all lower case) are tried by a stat each before a directory is listed: in
// a directory of thousands of files one listing costs as much as thousands
// of stats. A name in either spelling has the name's lookup key, so the
// answer is one the listing could give (with twins differing only in case,
// the upper-case one).
const std::string* guess_spelling(const std::string& dir, std::string_view comp, std::string& guess) {
  if (!is_ascii(comp)) return nullptr;
  for (std::string g : {upper_ascii(comp), lower_ascii(comp)}) {
    if (g != comp && exists_exactly(with_slash(dir) + g)) {
      guess = std::move(g);
      return &guess;
    }
  }
  return nullptr;
}

// Appends each component, matching case against what is on disk.
std::string match_components(std::string base, std::string_view rest) {
  bool matching = true;
  std::string guess;
  for (std::string_view comp : components(rest)) {
    std::string dir = base;
    std::string next = with_slash(base) + std::string(comp);
    if (matching && comp != "." && comp != ".." && !exists_exactly(next)) {
      const std::string* found = guess_spelling(dir, comp, guess);
      if (found == nullptr) found = find_case_insensitive(dir, comp);
      if (found != nullptr) {
        next = with_slash(base) + *found;
      } else {
        matching = false;  // nothing further down can exist
      }
    }
    base = std::move(next);
  }
  return base;
}

// A text with a drive letter or backslashes and no slash is written the DOS way.
bool looks_like_dos(std::string_view text) {
  if (text.find('/') != std::string_view::npos) return false;
  return text.find('\\') != std::string_view::npos || (text.size() >= 2 && text[1] == ':');
}

}  // namespace

Result<std::string> resolve(std::string_view path_text) {
  if (path_text.empty()) return Status::from_errno(ENOENT);
  std::string s(path_text);
  for (char& c : s) {
    if (c == '\\') c = '/';
  }
  std::string base;
  std::string_view rest = s;
  if (s.size() >= 2 && s[1] == ':' && ((s[0] | 0x20) >= 'a' && (s[0] | 0x20) <= 'z')) {
    std::string var = "KAVO_DRIVE_";
    var.push_back(static_cast<char>(s[0] & ~0x20));
    const char* root = std::getenv(var.c_str());
    if (root == nullptr || *root == '\0') return Status::dos_error(ENOENT, dos::kPathNotFound);
    base = root;
    rest = rest.substr(2);
    if (rest.empty()) return base;
  } else if (s[0] == '/') {
    base = "/";
  }
  while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  std::string direct = base.empty() ? std::string(rest) : with_slash(base) + std::string(rest);
  if (exists_exactly(direct)) return direct;
  return match_components(base, rest);
}

Result<std::string> join(std::string_view dir_text, std::string_view name) {
  if (name.empty() || name.find_first_of("/\\:") != std::string_view::npos ||
      name.find("..") != std::string_view::npos || name.find('\0') != std::string_view::npos) {
    return Status::from_errno(EACCES);
  }
  // An empty directory is the root, as the DOS concatenation dir + "\" + name makes it.
  if (dir_text.empty()) return "\\" + std::string(name);
  std::string out(dir_text);
  if (out.back() != '/' && out.back() != '\\' && out.back() != ':') {
    out.push_back(looks_like_dos(dir_text) ? '\\' : '/');
  }
  out.append(name);
  return out;
}

void forget_directory_listings() { g_listings.clear(); }

Result<std::string> resolve_directory(std::string_view dir_text) {
  return resolve(dir_text.empty() ? std::string_view("\\") : dir_text);
}

Result<std::uint64_t> file_system_of(const std::string& host_path) {
  struct stat st {};
  if (::stat(host_path.c_str(), &st) != 0) return Status::from_errno(errno);
  return static_cast<std::uint64_t>(st.st_dev);
}

}  // namespace platform::fs
