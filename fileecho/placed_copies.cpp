#include "fileecho/placed_copies.h"

#include <algorithm>
#include <set>

#include "fileecho/inbound_copy.h"
#include "platform/fs/dos_stamp.h"
#include "platform/fs/fs_ops.h"
#include "platform/fs/path.h"
#include "platform/fs/run_time_error.h"

namespace fileecho {
namespace {

namespace fs = platform::fs;

std::string directory_of(const std::string& host_path) { return host_path.substr(0, host_path.find_last_of('/') + 1); }

bool make_copy(const CopyJob& j) {
  const platform::Result<std::int64_t> free = fs::free_space(directory_of(j.hidden));
  if (!free.ok() || static_cast<std::uint64_t>(free.value()) < j.size) return false;
  if (!copy_open_file(*j.source, j.hidden, j.size)) return false;
  // A stamp that will not take leaves the copy the time it was made, which
  // the record's date then follows.
  if (j.stamp != fs::kInvalidStamp) (void)fs::set_stamp(j.hidden, j.stamp);
  return true;
}

// The copies' data on the disk: one sync of each file system they lie on,
// where a sync of each copy would wait for the disk once per file.
void sync_each_file_system(const std::vector<CopyJob>& jobs, const std::vector<bool>& made) {
  std::vector<std::uint64_t> synced;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    if (!made[i]) continue;
    const platform::Result<std::uint64_t> id = fs::file_system_of(jobs[i].hidden);
    if (!id.ok()) platform::run_time_error("writing", jobs[i].target, id.status());
    if (std::find(synced.begin(), synced.end(), id.value()) != synced.end()) continue;
    if (const platform::Status s = fs::sync_file_system(directory_of(jobs[i].hidden)); !s.ok()) {
      platform::run_time_error("writing", jobs[i].target, s);
    }
    synced.push_back(id.value());
  }
}

}  // namespace

std::vector<bool> place_copies(const std::vector<CopyJob>& jobs) {
  std::vector<bool> placed(jobs.size(), false);
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    placed[i] = make_copy(jobs[i]);
    if (!placed[i]) (void)fs::remove_at(jobs[i].hidden);  // a part of a copy, or nothing
  }
  sync_each_file_system(jobs, placed);
  std::set<std::string> dirs;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    if (!placed[i]) continue;
    placed[i] = fs::rename_file(jobs[i].hidden, jobs[i].target).ok();
    if (!placed[i]) (void)fs::remove_at(jobs[i].hidden);
    else dirs.insert(directory_of(jobs[i].target));
  }
  for (const std::string& d : dirs) {
    if (const platform::Status s = fs::sync_directory_holding(d + "."); !s.ok()) platform::run_time_error("writing", d, s);
  }
  return placed;
}

}  // namespace fileecho
