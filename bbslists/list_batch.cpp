/*
 * Puts a batch of finished lists in place in two passes, syncing the file systems of the temporary
 * files before the first list is placed; lists still held at destruction lose their temporary
 * files.
 */
#include "bbslists/list_batch.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/fs/fs_ops.h"
#include "platform/fs/path.h"
#include "platform/fs/run_time_error.h"

namespace bbslists {
namespace {

namespace fs = platform::fs;

// Keeps the final slash: "/a/b.tmp" gives "/a/", and a path without a slash gives an empty string.
std::string directory_of(const std::string& host_path) { return host_path.substr(0, host_path.find_last_of('/') + 1); }

void sync_each_file_system(const std::vector<PendingList>& lists) {
  std::vector<std::uint64_t> synced;
  for (const PendingList& list : lists) {
    const platform::Result<std::uint64_t> id = fs::file_system_of(list.temp);
    if (!id.ok()) platform::run_time_error("writing", list.path, id.status());
    // Three lists on one file system cost one sync.
    if (std::find(synced.begin(), synced.end(), id.value()) != synced.end()) continue;
    if (platform::Status s = fs::sync_file_system(directory_of(list.temp)); !s.ok()) {
      platform::run_time_error("writing", list.path, s);
    }
    synced.push_back(id.value());
  }
}

}  // namespace

ListBatch::~ListBatch() {
  for (const PendingList& list : held_) (void)fs::remove_at(list.temp);
}

void ListBatch::place() {
  sync_each_file_system(held_);
  for (const PendingList& list : held_) put_pending_in_place(list);
  // Emptied so that the destructor has no placed list's temporary path left to remove.
  held_.clear();
}

}  // namespace bbslists
