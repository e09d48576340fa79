#include "fileecho/placed_copies.h"

#include <set>

#include "fileecho/inbound_copy.h"
#include "platform/fs/dos_stamp.h"
#include "platform/fs/fs_ops.h"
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

}  // namespace

std::vector<bool> place_copies(const std::vector<CopyJob>& jobs) {
  std::vector<bool> placed(jobs.size(), false);
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    placed[i] = make_copy(jobs[i]);
    if (!placed[i]) (void)fs::remove_at(jobs[i].hidden);  // a part of a copy, or nothing
  }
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
