/*
 * Looks an index up in two steps: first by the name as asked, then by the host path that name
 * resolves to, so two spellings of one file share a handle. by_file_ owns the handles, while
 * by_name_ only points into it. close_all empties both maps together, so a pointer from get is
 * good only until then.
 */
#include "database/held_indexes.h"

#include "platform/fs/path.h"
#include "storage/fatal_report.h"
#include "storage/result.h"

namespace database {

std::string HeldIndexes::file_of(std::string_view name) const {
  const std::string path = db_path(dir_, name);
  platform::Result<std::string> host = platform::fs::resolve(path);
  return host.ok() ? host.value() : path;
}

storage::INDEXFILE* HeldIndexes::get(std::string_view name, IndexKind kind) {
  // The disk is asked once per name: a name met again (every key of an
  // area names its index) costs a map look-up.
  if (auto known = by_name_.find(name); known != by_name_.end()) {
    // OK and TASTATUS are set again because other storage calls may have changed them since the
    // first try.
    storage::OK = known->second != nullptr;
    if (!storage::OK) storage::TASTATUS = platform::dos::kFileNotFound;
    return known->second;
  }
  const std::string file = file_of(name);
  auto it = by_file_.find(file);
  if (it == by_file_.end()) {
    auto ix = std::make_unique<storage::INDEXFILE>();
    open_index(*ix, dir_, name, kind);
    if (!storage::OK) {
      by_name_.emplace(std::string(name), nullptr);
      return nullptr;
    }
    it = by_file_.emplace(file, std::move(ix)).first;
  }
  by_name_.emplace(std::string(name), it->second.get());
  storage::OK = true;
  return it->second.get();
}

storage::INDEXFILE& HeldIndexes::required(std::string_view name, IndexKind kind) {
  if (storage::INDEXFILE* ix = get(name, kind)) return *ix;
  // Closing comes first because fatal_error does not come back.
  close_all();
  storage::fatal_error(storage::kFileNotOpen, db_path(dir_, name), 0);
}

void HeldIndexes::close_all() {
  for (auto& [file, ix] : by_file_) storage::CLOSEINDEX(*ix);
  by_file_.clear();
  by_name_.clear();
}

}  // namespace database
