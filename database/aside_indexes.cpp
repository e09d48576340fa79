#include "database/aside_indexes.h"

#include <algorithm>
#include <cassert>

#include "database/utilpak.h"
#include "platform/base/ordered_work.h"
#include "platform/fs/file.h"
#include "platform/fs/fs_ops.h"
#include "platform/fs/path.h"
#include "platform/fs/put_in_place.h"
#include "storage/fatal_report.h"
#include "storage/result.h"

namespace database {
namespace {

namespace fs = platform::fs;

constexpr std::string_view kTempTag = "keys";
// Syncs at once: enough for the disk to take them in one flush.
constexpr unsigned kSyncThreads = 8;
constexpr std::size_t kSyncBatch = 64;

[[noreturn]] void failed(const platform::Status& s, std::string_view file) {
  storage::fatal_error(static_cast<std::uint16_t>(s.dos_code()), file, 0);
}

}  // namespace

AsideIndexes::~AsideIndexes() {
  // Only a rebuild ended by an exception (a test's fatal handler) gets
  // here with indexes not put in place.
  for (Aside& a : made_) {
    a.held.reset();
    (void)fs::remove_at(a.temp);  // a file that will not go is a leftover of the next rebuild
  }
}

std::string AsideIndexes::key_of(std::string_view name) { return UPCASECOPY(name); }

std::string AsideIndexes::temp_path(std::string_view name) const {
  const std::string target = db_path(dir_, name);
  const platform::Result<std::string> host = fs::resolve(target);
  return fs::hidden_copy_path(host.ok() ? host.value() : target, kTempTag);
}

AsideIndexes::Aside& AsideIndexes::entry(std::string_view name) {
  const std::string key = key_of(name);
  if (auto it = at_.find(key); it != at_.end()) return made_[it->second];
  at_.emplace(key, made_.size());
  made_.push_back({db_path(dir_, name), temp_path(name), nullptr});
  return made_.back();
}

bool AsideIndexes::made(std::string_view name) const { return at_.contains(key_of(name)); }

void AsideIndexes::remove_leftovers(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    const std::string temp = temp_path(name);
    const platform::Status s = fs::remove_at(temp);
    if (!s.ok() && s.dos_code() != platform::dos::kFileNotFound) failed(s, temp);
  }
}

void AsideIndexes::make(storage::INDEXFILE& ix, std::string_view name, IndexKind kind) {
  Aside& a = entry(name);
  a.held.reset();
  // Aside, MAKEINDEX makes the file anew, never through a link.
  const IndexKeying k = index_keying(kind);
  ix.DATAF.aside = true;
  storage::MAKEINDEX(ix, a.temp, k.key_length, k.duplicates);
  ix.DATAF.NAME = a.target;
}

void AsideIndexes::make_empty(std::string_view name, IndexKind kind) {
  storage::INDEXFILE ix;
  make(ix, name, kind);
  storage::CLOSEINDEX(ix);
}

void AsideIndexes::open(storage::INDEXFILE& ix, std::string_view name, IndexKind kind) {
  assert(made(name));
  const Aside& a = entry(name);
  const IndexKeying k = index_keying(kind);
  ix.DATAF.aside = true;
  storage::OPENINDEX(ix, a.temp, k.key_length, k.duplicates);
  // The file was made by this rebuild: one that does not open now is lost.
  if (!storage::OK) storage::fatal_error(storage::kFileNotOpen, a.target, 0);
  ix.DATAF.NAME = a.target;
}

storage::INDEXFILE* AsideIndexes::held(std::string_view name, IndexKind kind) {
  const auto it = at_.find(key_of(name));
  if (it == at_.end()) return nullptr;
  Aside& a = made_[it->second];
  if (!a.held) {
    auto ix = std::make_unique<storage::INDEXFILE>();
    open(*ix, name, kind);
    a.held = std::move(ix);
  }
  return a.held.get();
}

void AsideIndexes::close_held() {
  for (Aside& a : made_) {
    if (!a.held) continue;
    storage::CLOSEINDEX(*a.held);
    a.held.reset();
  }
}

// Every file is opened here, on the giver's thread (the file services
// resolve names through state of the process); only the syncs, which wait
// for the disk, run on the threads, so that the disk takes them together.
// A few dozen at a time, so that a board of many areas never runs out of
// descriptors.
void AsideIndexes::sync_files(const std::vector<std::string>& host_paths) const {
  for (std::size_t first = 0; first < host_paths.size(); first += kSyncBatch) {
    const std::size_t end = std::min(host_paths.size(), first + kSyncBatch);
    std::vector<fs::File> files;
    for (std::size_t i = first; i < end; ++i) {
      platform::Result<fs::File> f = fs::File::open(host_paths[i], fs::OpenMode::read_only);
      if (!f.ok()) failed(f.status(), host_paths[i]);
      files.push_back(std::move(f).value());
    }
    std::vector<platform::Status> synced(files.size());
    {
      platform::OrderedWork work(platform::OrderedWork::threads_for(files.size(), kSyncThreads));
      for (std::size_t i = 0; i < files.size(); ++i) {
        work.give([&files, &synced, i] { synced[i] = files[i].sync(); });
      }
      for (std::size_t i = 0; i < files.size(); ++i) work.wait_for(i);
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
      if (!synced[i].ok()) failed(synced[i], host_paths[first + i]);
      if (platform::Status s = files[i].close(); !s.ok()) failed(s, host_paths[first + i]);
    }
  }
}

void AsideIndexes::sync_dir() const {
  if (platform::Status s = fs::sync_directory(dir_); !s.ok()) failed(s, dir_);
}

void AsideIndexes::put_in_place(const std::vector<std::string>& written) {
  std::vector<std::string> to_sync = written;
  for (const Aside& a : made_) {
    assert(!a.held);
    to_sync.push_back(a.temp);
  }
  sync_files(to_sync);
  sync_dir();
  for (const Aside& a : made_) {
    if (platform::Status s = fs::replace_file(a.temp, a.target); !s.ok()) failed(s, a.target);
  }
  sync_dir();
  made_.clear();
  at_.clear();
}

void AsideIndexes::discard() {
  for (Aside& a : made_) {
    a.held.reset();
    // Before a fatal report: a file that will not go is a leftover the
    // next rebuild removes.
    (void)fs::remove_at(a.temp);
  }
  made_.clear();
  at_.clear();
}

}  // namespace database
