#include "platform/fs/put_in_place.h"

#include <cerrno>

#include "platform/fs/file.h"
#include "platform/fs/fs_ops.h"
#include "platform/fs/path.h"

namespace platform::fs {
namespace {

Status failed_write(int err) { return Status::dos_error(err, dos::kDiskWriteError); }

// Step 5: the failure stands, whatever the removal gives. (A hidden copy
// that will not go either is one no directory search sees, and the caller's
// next start removes it.)
Status without_copy(const Placement& p, Status s) {
  (void)remove_file(p.hidden);
  return s;
}

}  // namespace

std::string hidden_copy_path(std::string_view target_host, std::string_view tag) {
  // The slash stays with the directory part, so "/srv/c/GAME.ZIP" with tag "move" gives
  // "/srv/c/.kavo-move-GAME.ZIP"; a target without a slash gives a bare name.
  const std::size_t slash = target_host.find_last_of('/');
  const std::string_view dir = slash == std::string_view::npos ? std::string_view() : target_host.substr(0, slash + 1);
  const std::string_view name = slash == std::string_view::npos ? target_host : target_host.substr(slash + 1);
  return std::string(dir) + ".kavo-" + std::string(tag) + "-" + std::string(name);
}

Status put_in_place(const Placement& p, const MakeCopy& make) {
  if (p.room > 0) {
    const Result<std::int64_t> free = free_space(p.hidden);
    if (!free.ok()) return free.status();
    if (static_cast<std::uint64_t>(free.value()) < p.room) return failed_write(ENOSPC);
  }
  // A leftover at the hidden name (a killed run's copy, or a link planted
  // there) goes first, so that `make` writes a new file and never through a
  // link.
  if (Status s = remove_at(p.hidden); !s.ok() && s.dos_code() != dos::kFileNotFound) return s;
  if (!make(p.hidden)) return without_copy(p, failed_write(EIO));
  if (Status s = commit_copy(p); !s.ok()) return s;
  return rename_into_place(p);
}

Status commit_copy(const Placement& p) {
  Result<File> opened = File::open(p.hidden, OpenMode::read_write);
  if (!opened.ok()) return without_copy(p, opened.status());
  File copy = std::move(opened).value();
  // A failed sync does not return at once: the copy is still closed before it is removed, and the
  // first failure is the one kept.
  Status s = copy.sync();
  const Result<std::uint64_t> size = copy.size();
  if (s.ok() && !size.ok()) s = size.status();
  if (s.ok() && p.size && size.value() != *p.size) s = failed_write(EIO);
  const Status closed = copy.close();
  if (s.ok()) s = closed;
  return s.ok() ? s : without_copy(p, s);
}

Status rename_into_place(const Placement& p) {
  const Status s = p.placing == Placing::replace ? replace_file(p.hidden, p.target) : rename_file(p.hidden, p.target);
  if (!s.ok()) return without_copy(p, s);
  if (!p.durable_name) return s;
  // The copy is in place: a failed sync of its name leaves it there. The
  // name that must last is in the target's directory, which is not the
  // hidden copy's when the copy was made in a work directory below it.
  const Result<std::string> target = resolve(p.target);
  if (!target.ok()) return target.status();
  return sync_directory_holding(target.value());
}

}  // namespace platform::fs
