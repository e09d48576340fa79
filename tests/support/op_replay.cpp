#include "tests/support/op_replay.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>

#include "tests/support/temp_dir.h"

namespace testing_support {
namespace {

namespace stdfs = std::filesystem;

// ---- trees on disk ----

void read_into(const stdfs::path& root, const stdfs::path& dir, Tree& tree) {
  for (const stdfs::directory_entry& e : stdfs::directory_iterator(dir)) {
    const std::string rel = e.path().lexically_relative(root).string();
    struct stat st {};
    if (::lstat(e.path().c_str(), &st) != 0) throw std::runtime_error("cannot read " + e.path().string());
    if (S_ISDIR(st.st_mode)) {
      tree[rel] = Node{.directory = true, .mode = st.st_mode & 07777};
      read_into(root, e.path(), tree);
    } else if (S_ISREG(st.st_mode)) {
      tree[rel] = Node{.bytes = read_file(e.path()), .mtime = st.st_mtime, .mode = st.st_mode & 07777};
    }
  }
}

// ---- the record ----

const std::map<std::string, OpCode>& op_codes() {
  static const std::map<std::string, OpCode> codes = {
      {"open", OpCode::open},     {"create", OpCode::create}, {"write", OpCode::write},
      {"truncate", OpCode::truncate}, {"fsync", OpCode::fsync},   {"rename", OpCode::rename},
      {"unlink", OpCode::unlink}, {"mkdir", OpCode::mkdir},   {"rmdir", OpCode::rmdir},
      {"dirsync", OpCode::dirsync}, {"fssync", OpCode::fssync}, {"stamp", OpCode::stamp},
      {"chmod", OpCode::chmod},
  };
  return codes;
}

std::string code_name(OpCode c) {
  for (const auto& [name, code] : op_codes()) {
    if (code == c) return name;
  }
  return "?";
}

// The path relative to `root`, or nullopt when it lies outside.
std::optional<std::string> below(const std::string& root, const std::string& path) {
  if (path.empty()) return std::nullopt;
  std::string p = stdfs::path(path).lexically_normal().string();
  while (p.size() > 1 && p.back() == '/') p.pop_back();  // a directory named with its separator
  if (p == root) return std::string();
  if (p.size() > root.size() && p.compare(0, root.size(), root) == 0 && p[root.size()] == '/') {
    return p.substr(root.size() + 1);
  }
  return std::nullopt;
}

// Marks a creation made by a rename from outside the root: its bytes are
// not in the record.
constexpr std::uint64_t kFromOutside = 2;

// A rename that crosses the root's edge: a removal or a creation below it.
std::optional<Op> kept_part(Op op, const std::optional<std::string>& from, const std::optional<std::string>& to) {
  if (op.code != OpCode::rename) {
    if (!from) return std::nullopt;
    op.path = *from;
    return op;
  }
  if (from && to) {
    op.path = *from;
    op.second = *to;
  } else if (from) {
    op = Op{.code = OpCode::unlink, .path = *from};
  } else if (to) {
    op = Op{.code = OpCode::create, .number = kFromOutside, .path = *to};
  } else {
    return std::nullopt;
  }
  return op;
}

std::string parent_of(const std::string& rel) {
  const std::size_t slash = rel.find_last_of('/');
  return slash == std::string::npos ? std::string() : rel.substr(0, slash);
}

// ---- the model ----

// A change of an open file's bytes since its last sync.
struct Pending {
  std::size_t seq = 0;  // order among every file's pending writes
  bool truncate = false;
  std::uint64_t at = 0;  // a write's offset, a truncation's length
  std::string data{};
};

struct Inode {
  bool directory = false;
  std::string current{};  // what the program saw
  std::string durable{};  // as last synced
  std::vector<Pending> pending{};
  std::int64_t mtime = -1;
  std::uint32_t mode = 0644;
};

// A change of names, with the directories that must still be synced
// before it is durable (strict POSIX).
struct NameChange {
  enum class Kind { link, unlink, rename, exchange } kind = Kind::link;
  std::string a{}, b{};
  int inode = -1;
  std::set<std::string> unsynced{};
};

using Names = std::map<std::string, int>;  // path -> inode
using Seeds = std::map<std::string, std::string>;

void write_bytes(std::string& s, std::uint64_t at, const std::string& data) {
  const auto end = static_cast<std::size_t>(at) + data.size();
  if (s.size() < end) s.resize(end, '\0');
  std::copy(data.begin(), data.end(), s.begin() + static_cast<std::ptrdiff_t>(at));
}

// Moves `from` and everything below it to `to`.
void move_names(Names& ns, const std::string& from, const std::string& to) {
  std::vector<std::pair<std::string, int>> moved;
  for (auto it = ns.begin(); it != ns.end();) {
    const std::string& p = it->first;
    if (p == from || p.starts_with(from + "/")) {
      moved.emplace_back(to + p.substr(from.size()), it->second);
      it = ns.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& [p, i] : moved) ns[p] = i;
}

// A name whose directory's own name was removed is reachable no more, as
// its directory was empty when it went (on the disk, the names below it
// were removed first, whichever of them reached it).
bool reachable(const Names& ns, const std::string& path) {
  for (std::string dir = parent_of(path); !dir.empty(); dir = parent_of(dir)) {
    if (ns.count(dir) == 0) return false;
  }
  return true;
}

bool has_parent(const Names& ns, const std::string& path) {
  const std::string parent = parent_of(path);
  return parent.empty() || ns.count(parent) > 0;
}

void apply(Names& ns, const NameChange& c) {
  using Kind = NameChange::Kind;
  switch (c.kind) {
    case Kind::link:
      if (has_parent(ns, c.a)) ns[c.a] = c.inode;
      break;
    case Kind::unlink: ns.erase(c.a); break;
    case Kind::rename:
      if (ns.count(c.a) == 0 || !has_parent(ns, c.b)) break;
      ns.erase(c.b);
      move_names(ns, c.a, c.b);
      break;
    case Kind::exchange: {
      if (ns.count(c.a) == 0 || ns.count(c.b) == 0) break;
      const std::string aside = "\x01" + c.a;
      move_names(ns, c.a, aside);
      move_names(ns, c.b, c.a);
      move_names(ns, aside, c.b);
      break;
    }
  }
}

// What of the unsynced changes a state keeps.
enum class Keep { none, older_half, all };

struct Variant {
  const char* name;
  Keep names;           // undurable name changes (posix; ext4 keeps them all)
  Keep data;            // writes since each file's last sync
  bool sizes_kept;      // a lost write still extended the file (with zeros)
};

const std::vector<Variant>& variants(Model m) {
  static const std::vector<Variant> ext4 = {
      {"unsynced data lost, sizes kept", Keep::all, Keep::none, true},
      {"unsynced data lost, sizes as synced", Keep::all, Keep::none, false},
      {"older half of the unsynced writes kept", Keep::all, Keep::older_half, true},
      {"everything kept", Keep::all, Keep::all, true},
  };
  static const std::vector<Variant> posix = {
      {"no undurable name change, data kept", Keep::none, Keep::all, true},
      {"no undurable name change, unsynced data lost", Keep::none, Keep::none, true},
      {"older half of the name changes, unsynced data lost", Keep::older_half, Keep::none, true},
      {"older half of the name changes, data kept", Keep::older_half, Keep::all, true},
      {"every name change, unsynced data lost, sizes as synced", Keep::all, Keep::none, false},
  };
  return m == Model::ext4 ? ext4 : posix;
}

class Replay {
 public:
  // `seeds`: the bytes of files an outside program made (an archiver, the
  // floppy's tools), by the path where the run first met them.
  Replay(const Tree& before, Model model, const Seeds& seeds = {}) : model_(model), seeds_(seeds) {
    for (const auto& [path, node] : before) {
      const int i = new_inode(node.directory);
      inodes_[static_cast<std::size_t>(i)].current = node.bytes;
      inodes_[static_cast<std::size_t>(i)].durable = node.bytes;
      inodes_[static_cast<std::size_t>(i)].mtime = node.mtime;
      inodes_[static_cast<std::size_t>(i)].mode = node.mode;
      visible_[path] = i;
    }
    initial_ = visible_;
  }

  void step(const Op& op) {
    ++at_;
    switch (op.code) {
      case OpCode::open: by_number_[op.inode] = visible_or_untracked(op.path); break;
      case OpCode::create: create(op); break;
      case OpCode::write: change(op, false); break;
      case OpCode::truncate: change(op, true); break;
      case OpCode::fsync: sync(inode_of(op)); break;
      case OpCode::rename: rename(op); break;
      case OpCode::unlink:
      case OpCode::rmdir:
        if (visible_.erase(op.path) > 0) name_change({NameChange::Kind::unlink, op.path});
        break;
      case OpCode::mkdir: link(op.path, new_inode(true)); break;
      case OpCode::dirsync:
        for (NameChange& c : changes_) c.unsynced.erase(op.path);
        break;
      case OpCode::fssync:
        for (std::size_t i = 0; i < inodes_.size(); ++i) sync(static_cast<int>(i));
        for (NameChange& c : changes_) c.unsynced.clear();
        break;
      case OpCode::stamp: metadata(op.path, [&](Inode& n) { n.mtime = static_cast<std::int64_t>(op.number); }); break;
      case OpCode::chmod: metadata(op.path, [&](Inode& n) { n.mode = static_cast<std::uint32_t>(op.number); }); break;
    }
  }

  Tree state(const Variant& v) const {
    const std::size_t below = data_kept_below(v.data);
    return tree_of(model_ == Model::ext4 ? visible_ : durable_names(v.names), [below](int) { return below; },
                   v.sizes_kept);
  }
  // What the program saw.
  Tree seen() const {
    return tree_of(visible_, [](int) { return SIZE_MAX; }, true);
  }

  // The files written since their last sync.
  std::vector<int> unsynced_files() const {
    std::vector<int> out;
    for (std::size_t i = 0; i < inodes_.size(); ++i) {
      const auto& p = inodes_[i].pending;
      const bool written = std::any_of(p.begin(), p.end(), [](const Pending& w) { return !w.truncate; });
      if (written) out.push_back(static_cast<int>(i));
    }
    return out;
  }
  // The writes since the last sync of one file lost and every other's
  // kept, or the other way round: the disk wrote back files in any order
  // (posix: with no undurable name change either).
  Tree state_of_one(int file, bool lost_alone) const {
    return tree_of(model_ == Model::ext4 ? visible_ : durable_names(Keep::none),
                   [=](int i) { return (i == file) == lost_alone ? std::size_t{0} : SIZE_MAX; }, true);
  }
  std::string name_of(int file) const {
    for (const auto& [path, i] : visible_) {
      if (i == file) return path;
    }
    return "(a file no longer named)";
  }

  // Paths met that the tree before did not hold and no operation made,
  // with the number of the operation that met them; and of those the ones
  // whose bytes the seeds gave.
  const std::vector<std::pair<std::string, std::size_t>>& untracked() const { return untracked_; }
  const std::vector<std::string>& made_outside() const { return outside_; }
  // Every file put in place by a rename or an exchange, with each whole
  // text the program gave it.
  const std::map<std::string, std::set<std::string>>& placed() const { return placed_; }

 private:
  // `kept_below(i)`: the pending writes of inode i numbered below it survive.
  Tree tree_of(const Names& ns, const std::function<std::size_t(int)>& kept_below, bool sizes_kept) const {
    Tree t;
    for (const auto& [path, i] : ns) {
      if (path.starts_with("\x01") || !reachable(ns, path)) continue;
      const Inode& n = inodes_[static_cast<std::size_t>(i)];
      t[path] = Node{.directory = n.directory,
                     .bytes = n.directory ? std::string() : bytes_of(n, kept_below(i), sizes_kept),
                     .mtime = n.mtime,
                     .mode = n.mode};
    }
    return t;
  }

  int new_inode(bool directory) {
    inodes_.push_back(Inode{.directory = directory, .mode = directory ? 0755u : 0644u});
    return static_cast<int>(inodes_.size() - 1);
  }

  int visible_or_untracked(const std::string& path) {
    if (const auto it = visible_.find(path); it != visible_.end()) return it->second;
    return untracked(path);
  }

  // A file the run met but did not make: its bytes, when the seeds know
  // them, are as unsynced as an outside program that never syncs left them.
  int untracked(const std::string& path) {
    const int i = new_inode(false);
    link(path, i);
    const auto seed = seeds_.find(path);
    if (seed == seeds_.end()) {
      untracked_.emplace_back(path, at_ - 1);
      return i;
    }
    outside_.push_back(path);
    Inode& n = inodes_[static_cast<std::size_t>(i)];
    n.current = seed->second;
    n.pending.push_back(Pending{seq_++, false, 0, seed->second});
    return i;
  }

  int inode_of(const Op& op) {
    if (const auto it = by_number_.find(op.inode); it != by_number_.end()) return it->second;
    return by_number_[op.inode] = visible_or_untracked(op.path);
  }

  void name_change(NameChange c) {
    c.unsynced.insert(parent_of(c.a));
    if (c.kind == NameChange::Kind::rename || c.kind == NameChange::Kind::exchange) c.unsynced.insert(parent_of(c.b));
    changes_.push_back(std::move(c));
  }

  void link(const std::string& path, int i) {
    visible_[path] = i;
    name_change({NameChange::Kind::link, path, {}, i});
  }

  void create(const Op& op) {
    if (op.number == kFromOutside) {
      untracked(op.path);
      return;
    }
    const auto it = visible_.find(op.path);
    if (op.number == 0 && it != visible_.end()) {  // an existing file emptied
      by_number_[op.inode] = it->second;
      change(Op{.code = OpCode::truncate, .inode = op.inode, .number = 0}, true);
      return;
    }
    const int i = new_inode(false);
    by_number_[op.inode] = i;
    link(op.path, i);
  }

  void change(const Op& op, bool truncate) {
    Inode& n = inodes_[static_cast<std::size_t>(inode_of(op))];
    if (truncate) {
      n.current.resize(static_cast<std::size_t>(op.number), '\0');
    } else {
      write_bytes(n.current, op.number, op.data);
    }
    n.pending.push_back(Pending{seq_++, truncate, op.number, truncate ? std::string() : op.data});
    n.mtime = -1;
  }

  void sync(int i) {
    Inode& n = inodes_[static_cast<std::size_t>(i)];
    n.durable = n.current;
    n.pending.clear();
  }

  void rename(const Op& op) {
    if (visible_.count(op.path) == 0) untracked(op.path);
    const auto from = visible_.find(op.path);
    const auto kind = static_cast<RenameKindCode>(op.number);
    if (!inodes_[static_cast<std::size_t>(from->second)].directory) {
      placed_[op.second].insert(inodes_[static_cast<std::size_t>(from->second)].current);
    }
    if (kind == RenameKindCode::exchange) {
      const auto to = visible_.find(op.second);
      if (to == visible_.end()) return;
      std::swap(from->second, to->second);
      name_change({NameChange::Kind::exchange, op.path, op.second});
      return;
    }
    // ext4 writes out a file renamed over another before the rename.
    if (model_ == Model::ext4 && visible_.count(op.second) > 0) sync(from->second);
    const int moved = from->second;
    const bool file = !inodes_[static_cast<std::size_t>(moved)].directory;
    move_names(visible_, op.path, op.second);
    if (file && parent_of(op.path) != parent_of(op.second)) {
      // Between two directories a file's new name lasts once its new
      // directory is synced and its old name goes once the old one is: the
      // two may reach the disk apart (both names, or neither, for a while).
      name_change({NameChange::Kind::link, op.second, {}, moved});
      name_change({NameChange::Kind::unlink, op.path});
      return;
    }
    name_change({NameChange::Kind::rename, op.path, op.second});
  }

  template <class Change>
  void metadata(const std::string& path, Change change) {
    const auto it = visible_.find(path);
    if (it != visible_.end()) change(inodes_[static_cast<std::size_t>(it->second)]);
  }

  // posix: the durable name changes, and of the others none, the older
  // half or all, in program order.
  Names durable_names(Keep keep) const {
    std::size_t undurable = 0;
    for (const NameChange& c : changes_) undurable += c.unsynced.empty() ? 0 : 1;
    const std::size_t kept = keep == Keep::all ? undurable : keep == Keep::none ? 0 : undurable / 2;
    Names ns = initial_;
    std::size_t seen = 0;
    for (const NameChange& c : changes_) {
      if (!c.unsynced.empty() && seen++ >= kept) continue;
      apply(ns, c);
    }
    return ns;
  }

  // Pending writes numbered below this survive.
  std::size_t data_kept_below(Keep keep) const {
    if (keep == Keep::all) return SIZE_MAX;
    if (keep == Keep::none) return 0;
    std::vector<std::size_t> seqs;
    for (const Inode& n : inodes_) {
      for (const Pending& p : n.pending) seqs.push_back(p.seq);
    }
    if (seqs.empty()) return 0;
    std::sort(seqs.begin(), seqs.end());
    return seqs[seqs.size() / 2];
  }

  static std::string bytes_of(const Inode& n, std::size_t keep_below, bool sizes_kept) {
    std::string s = n.durable;
    for (const Pending& p : n.pending) {
      if (p.truncate) {
        s.resize(static_cast<std::size_t>(p.at), '\0');
      } else if (p.seq < keep_below) {
        write_bytes(s, p.at, p.data);
      } else if (sizes_kept) {
        s.resize(std::max(s.size(), static_cast<std::size_t>(p.at) + p.data.size()), '\0');
      }
    }
    return s;
  }

  // RenameKind of platform/fs/op_record.h, as the record numbers it.
  enum class RenameKindCode : std::uint64_t { replace = 0, no_replace = 1, exchange = 2 };

  Model model_;
  std::vector<Inode> inodes_;
  Names initial_, visible_;
  std::map<std::uint64_t, int> by_number_;  // the record's inode numbers
  std::vector<NameChange> changes_;
  std::size_t seq_ = 0;
  Seeds seeds_;
  std::size_t at_ = 0;
  std::vector<std::pair<std::string, std::size_t>> untracked_;
  std::vector<std::string> outside_;
  std::map<std::string, std::set<std::string>> placed_;
};

// The files put in place whole (lists, pages, a bookmark, indexes) that the
// state holds neither as they were before the run nor as the run gave them.
std::vector<std::string> torn_files(const Tree& before, const Replay& r, const Tree& t) {
  std::vector<std::string> out;
  for (const auto& [path, texts] : r.placed()) {
    const auto was = before.find(path);
    const auto now = t.find(path);
    if (now == t.end()) {
      if (was != before.end()) out.push_back(path + " gone");
      continue;
    }
    const std::string& bytes = now->second.bytes;
    if (texts.count(bytes) || (was != before.end() && was->second.bytes == bytes)) continue;
    std::size_t zeros = 0;
    for (const char c : bytes) zeros += c == '\0';
    out.push_back(path + " torn (" + std::to_string(bytes.size()) + " bytes, " + std::to_string(zeros) +
                  " of them zeros)");
  }
  return out;
}

// The seeds for the files an outside program made: each one's bytes as
// the tree after the run holds them at the name the run left it under.
Seeds seeds_from(const Tree& before, const std::vector<Op>& ops, const Tree& after) {
  Replay r(before, Model::ext4);
  for (const Op& op : ops) r.step(op);
  Seeds seeds;
  for (const auto& [path, at] : r.untracked()) {
    std::string now = path;
    for (std::size_t j = at + 1; j < ops.size(); ++j) {
      if (ops[j].code != OpCode::rename) continue;
      if (ops[j].path == now) {
        now = ops[j].second;
      } else if (ops[j].second == now && ops[j].number == 2) {
        now = ops[j].path;  // exchanged
      }
    }
    const auto it = after.find(now);
    if (it != after.end() && !it->second.directory) seeds[path] = it->second.bytes;
  }
  return seeds;
}

std::size_t tree_hash(const Tree& t) {
  std::size_t h = 0;
  const std::hash<std::string> hs;
  for (const auto& [path, n] : t) {
    h = h * 1000003u ^ hs(path);
    h = h * 1000003u ^ hs(n.bytes);
    h = h * 1000003u ^ (static_cast<std::size_t>(n.mtime) * 31u + n.mode + (n.directory ? 7u : 0u));
  }
  return h;
}

std::vector<std::string> differences(const Tree& seen, const Tree& kept) {
  std::vector<std::string> out;
  for (const auto& [path, n] : seen) {
    const auto it = kept.find(path);
    if (it == kept.end()) {
      out.push_back(path + " gone");
    } else if (it->second.bytes != n.bytes) {
      const std::string& k = it->second.bytes;
      std::size_t from = 0;
      while (from < k.size() && from < n.bytes.size() && k[from] == n.bytes[from]) ++from;
      out.push_back(path + ": " + std::to_string(k.size()) + " bytes where the program wrote " +
                    std::to_string(n.bytes.size()) + ", not as written from byte " + std::to_string(from));
    }
  }
  for (const auto& [path, n] : kept) {
    if (seen.count(path) == 0) out.push_back(path + " back (the run had removed or renamed it)");
  }
  return out;
}

// `n` of `from` evenly spread, the first and last always among them.
std::vector<std::size_t> spread(const std::vector<std::size_t>& from, std::size_t n) {
  if (from.size() <= n || n < 2) return from;
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < n; ++i) out.push_back(from[i * (from.size() - 1) / (n - 1)]);
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// A state where one file's unsynced writes fare otherwise than the rest's.
struct OneFile {
  std::size_t cut = 0;
  int file = -1;
  bool lost_alone = false;
};

// The distinct such states at the cut points just before a sync or a change
// of names (where the most is pending and about to be relied on), and at
// the end; evenly chosen within the limit, in order of cut point.
std::vector<OneFile> one_file_states(const Tree& before, const std::vector<Op>& ops, Model m,
                                     const CutLimits& limits, const Seeds& seeds) {
  std::vector<OneFile> all;
  std::set<std::size_t> seen;
  Replay probe(before, m, seeds);
  for (std::size_t k = 0; k <= ops.size(); ++k) {
    if (k == ops.size() || (ops[k].code != OpCode::write && ops[k].code != OpCode::open)) {
      for (const int f : probe.unsynced_files()) {
        for (const bool lost_alone : {true, false}) {
          if (seen.insert(tree_hash(probe.state_of_one(f, lost_alone))).second) all.push_back({k, f, lost_alone});
        }
      }
    }
    if (k < ops.size()) probe.step(ops[k]);
  }
  std::vector<std::size_t> at(all.size());
  for (std::size_t i = 0; i < all.size(); ++i) at[i] = i;
  std::vector<OneFile> out;
  for (const std::size_t i : spread(at, 2 * limits.per_variant)) out.push_back(all[i]);
  return out;
}

}  // namespace

Tree read_tree(const std::string& root) {
  Tree t;
  read_into(root, root, t);
  return t;
}

void write_tree(const std::string& root, const Tree& tree) {
  stdfs::remove_all(root);
  stdfs::create_directories(root);
  for (const auto& [path, n] : tree) {  // a directory sorts before what it holds
    const std::string host = root + "/" + path;
    if (n.directory) {
      stdfs::create_directories(host);
      continue;
    }
    stdfs::create_directories(stdfs::path(host).parent_path());
    write_file(host, n.bytes);
    if (n.mtime >= 0) {
      const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(n.mtime), 0}};
      if (::utimensat(AT_FDCWD, host.c_str(), times, 0) != 0) throw std::runtime_error("cannot stamp " + host);
    }
    if (::chmod(host.c_str(), n.mode) != 0) throw std::runtime_error("cannot chmod " + host);
  }
}

std::vector<Op> read_record(const std::string& record_file, const std::string& root_dir) {
  const std::string root = stdfs::path(root_dir).lexically_normal().string();
  const std::string bytes = read_file(record_file);
  std::vector<Op> ops;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t eol = bytes.find('\n', at);
    if (eol == std::string::npos) throw std::runtime_error("record torn at byte " + std::to_string(at));
    std::istringstream header(bytes.substr(at, eol - at));
    std::string kind;
    Op op;
    std::size_t n1 = 0, n2 = 0, n3 = 0;
    if (!(header >> kind >> op.inode >> op.number >> n1 >> n2 >> n3) || op_codes().count(kind) == 0 ||
        eol + 1 + n1 + n2 + n3 > bytes.size()) {
      throw std::runtime_error("record torn at byte " + std::to_string(at));
    }
    op.code = op_codes().at(kind);
    at = eol + 1;
    const std::string path = bytes.substr(at, n1), second = bytes.substr(at + n1, n2);
    op.data = bytes.substr(at + n1 + n2, n3);
    at += n1 + n2 + n3;
    // A sync of every file system names the root of all of them.
    const bool everywhere = op.code == OpCode::fssync && path == "/";
    const std::optional<std::string> first = everywhere ? std::string() : below(root, path);
    if (std::optional<Op> kept = kept_part(std::move(op), first, below(root, second))) {
      ops.push_back(std::move(*kept));
    }
  }
  return ops;
}

std::vector<CutState> cut_states(const Tree& before, const std::vector<Op>& ops, const CutLimits& limits,
                                 const Tree& after) {
  std::vector<CutState> out;
  const Seeds seeds = seeds_from(before, ops, after);
  for (const Model m : {Model::ext4, Model::posix}) {
    const std::vector<Variant>& vs = variants(m);
    // First the cut points where each variant's state changes...
    std::vector<std::vector<std::size_t>> changes(vs.size());
    std::vector<std::size_t> last(vs.size(), 0);
    Replay probe(before, m, seeds);
    for (std::size_t k = 0; k <= ops.size(); ++k) {
      for (std::size_t v = 0; v < vs.size(); ++v) {
        const std::size_t h = tree_hash(probe.state(vs[v]));
        if (k == 0 || h != last[v]) changes[v].push_back(k);
        last[v] = h;
      }
      if (k < ops.size()) probe.step(ops[k]);
    }
    // ...then those chosen, each distinct state of the model once.
    std::vector<std::vector<std::size_t>> chosen(vs.size());
    for (std::size_t v = 0; v < vs.size(); ++v) chosen[v] = spread(changes[v], limits.per_variant);
    const std::vector<OneFile> singles = one_file_states(before, ops, m, limits, seeds);
    std::set<std::size_t> seen;
    Replay replay(before, m, seeds);
    auto keep = [&](std::size_t k, std::string variant, Tree t) {
      if (!seen.insert(tree_hash(t)).second) return;
      std::vector<std::string> lost = differences(replay.seen(), t);
      std::vector<std::string> torn = torn_files(before, replay, t);
      out.push_back(CutState{m, k, std::move(variant), std::move(t), std::move(lost), std::move(torn)});
    };
    std::size_t next_single = 0;
    for (std::size_t k = 0; k <= ops.size(); ++k) {
      for (std::size_t v = 0; v < vs.size(); ++v) {
        if (std::binary_search(chosen[v].begin(), chosen[v].end(), k)) keep(k, vs[v].name, replay.state(vs[v]));
      }
      for (; next_single < singles.size() && singles[next_single].cut == k; ++next_single) {
        const OneFile& o = singles[next_single];
        keep(k, "only " + replay.name_of(o.file) + (o.lost_alone ? "'s unsynced data lost" : "'s unsynced data kept"),
             replay.state_of_one(o.file, o.lost_alone));
      }
      if (k < ops.size()) replay.step(ops[k]);
    }
  }
  return out;
}

std::vector<std::string> untracked_paths(const Tree& before, const std::vector<Op>& ops, const Tree& after) {
  const Seeds seeds = seeds_from(before, ops, after);
  Replay r(before, Model::ext4, seeds);
  for (const Op& op : ops) r.step(op);
  std::vector<std::string> out;
  for (const auto& [path, at] : r.untracked()) out.push_back(path);
  return out;
}

std::vector<std::string> made_outside(const Tree& before, const std::vector<Op>& ops, const Tree& after) {
  const Seeds seeds = seeds_from(before, ops, after);
  Replay r(before, Model::ext4, seeds);
  for (const Op& op : ops) r.step(op);
  return r.made_outside();
}

std::string model_name(Model m) { return m == Model::ext4 ? "ext4" : "posix"; }

std::string describe_op(const std::vector<Op>& ops, std::size_t i) {
  if (i >= ops.size()) return "#" + std::to_string(i) + " (the end of the run)";
  const Op& op = ops[i];
  std::string s = "#" + std::to_string(i) + " " + code_name(op.code) + " " + op.path;
  if (!op.second.empty()) s += " -> " + op.second;
  if (op.code == OpCode::write) {
    s += " at " + std::to_string(op.number) + ", " + std::to_string(op.data.size()) + " bytes";
  }
  if (op.code == OpCode::truncate) s += " to " + std::to_string(op.number);
  if (op.code == OpCode::rename) s += op.number == 2 ? " (exchange)" : op.number == 1 ? " (no replace)" : " (replace)";
  return s;
}

}  // namespace testing_support
