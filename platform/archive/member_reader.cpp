#include "platform/archive/member_reader.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/archive/arj_reader.h"
#include "platform/archive/read_budget.h"
#include "platform/archive/top_level_name.h"

namespace platform::archive {
namespace {

// More members than any board's archive holds is a hostile one.
constexpr int kMaxMembers = 20000;
constexpr std::size_t kBlock = 64 * 1024;

using Reader = std::unique_ptr<struct ::archive, int (*)(struct ::archive*)>;
using Enable = int (*)(struct ::archive*);

// Zip only by its central directory: a member passed over is then a seek,
// never an unpacking (a zip without one is damaged anyway).
constexpr Enable kFormats[] = {
    archive_read_support_format_zip_seekable, archive_read_support_format_lha, archive_read_support_format_7zip,
    archive_read_support_format_rar,          archive_read_support_format_rar5, archive_read_support_format_cab,
    archive_read_support_format_tar,
};
constexpr Enable kFilters[] = {
    archive_read_support_filter_gzip,
    archive_read_support_filter_bzip2,
    archive_read_support_filter_xz,
    archive_read_support_filter_lzma,
};

// The filters of kFilters the library has built in. One it lacks it would
// still enable, as an outside program run on the caller's bytes (its
// support function then answers ARCHIVE_WARN): that one is never enabled.
const std::vector<Enable>& built_in_filters() {
  static const std::vector<Enable> filters = [] {
    std::vector<Enable> built_in;
    for (Enable enable : kFilters) {
      const Reader probe(archive_read_new(), archive_read_free);
      if (enable(probe.get()) == ARCHIVE_OK) built_in.push_back(enable);
    }
    return built_in;
  }();
  return filters;
}

Reader new_reader() {
  Reader a(archive_read_new(), archive_read_free);
  for (Enable enable : built_in_filters()) enable(a.get());
  for (Enable enable : kFormats) enable(a.get());
  return a;
}

MemberText damaged(Damage d) { return {Found::damaged, {}, {}, d}; }

// The archive's bytes as libarchive asks for them, from a regular file
// opened never through a link; the time and the unpacked position are
// looked at before each block, so that a reader unpacking on its own (a
// compressed tar's member passed over) stops at the bounds.
class Source {
 public:
  explicit Source(ReadBudget& budget) : budget_(budget), block_(new char[kBlock]) {}
  ~Source() {
    if (fd_ >= 0) ::close(fd_);
  }
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;

  bool open(const std::string& host_path) {
    fd_ = ::open(host_path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    struct stat st {};
    return fd_ >= 0 && ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
  }

  void attach(struct ::archive* a) {
    archive_read_set_callback_data(a, this);
    archive_read_set_read_callback(a, read);
    archive_read_set_skip_callback(a, skip);
    archive_read_set_seek_callback(a, seek);
  }

 private:
  static la_ssize_t read(struct ::archive* a, void* data, const void** buffer) {
    Source& s = *static_cast<Source*>(data);
    if (!s.within_bounds(a)) return -1;
    ssize_t got;
    do {
      got = ::read(s.fd_, s.block_.get(), kBlock);
    } while (got < 0 && errno == EINTR);
    if (got < 0) archive_set_error(a, errno, "read error");
    *buffer = s.block_.get();
    return got;
  }
  static la_int64_t skip(struct ::archive*, void* data, la_int64_t request) {
    const Source& s = *static_cast<Source*>(data);
    const off_t from = ::lseek(s.fd_, 0, SEEK_CUR);
    const off_t to = from < 0 ? -1 : ::lseek(s.fd_, static_cast<off_t>(request), SEEK_CUR);
    return to < 0 ? 0 : to - from;  // 0: libarchive reads its way instead
  }
  static la_int64_t seek(struct ::archive* a, void* data, la_int64_t offset, int whence) {
    const Source& s = *static_cast<Source*>(data);
    const off_t at = ::lseek(s.fd_, static_cast<off_t>(offset), whence);
    if (at < 0) archive_set_error(a, errno, "seek error");
    return at < 0 ? ARCHIVE_FATAL : at;
  }

  // A decompressor's position counts as unpacked (filter 0 is the last
  // applied; a plain file has only the one that reads it).
  bool within_bounds(struct ::archive* a) {
    const bool unpacking = archive_filter_count(a) > 1;
    if (unpacking ? budget_.reach(static_cast<std::uint64_t>(archive_filter_bytes(a, 0))) : budget_.in_time()) {
      return true;
    }
    archive_set_error(a, ETIMEDOUT, "bound passed");
    return false;
  }

  ReadBudget& budget_;
  std::unique_ptr<char[]> block_;
  int fd_ = -1;
};

bool out_of_memory(struct ::archive* a) {
  if (errno == ENOMEM || archive_errno(a) == ENOMEM) return true;
  const char* text = archive_error_string(a);
  return text != nullptr && (std::strstr(text, "memory") != nullptr || std::strstr(text, "Memory") != nullptr);
}

// What a failure of libarchive means: a bound passed (its callbacks or our
// loop stopped it), memory that could not be had, or a damaged archive.
MemberText failed(struct ::archive* a, const ReadBudget& budget) {
  if (budget.over() != Damage::none) return damaged(budget.over());
  return damaged(out_of_memory(a) ? Damage::memory : Damage::unreadable);
}

// Where passing a member over is a seek: a zip, lha or tar read straight
// from the file. Elsewhere (a compressed tar, a solid 7z or rar, a cab's
// folder) it unpacks the member all the same, so the member is read
// through, counted, instead.
bool skips_by_seeking(struct ::archive* a) {
  if (archive_filter_count(a) > 1) return false;
  const int format = archive_format(a) & ARCHIVE_FORMAT_BASE_MASK;
  return format == ARCHIVE_FORMAT_ZIP || format == ARCHIVE_FORMAT_LHA || format == ARCHIVE_FORMAT_TAR;
}

// False when the archive cannot be read on (a bound passed, or damage).
bool pass_over(struct ::archive* a, struct archive_entry* entry, ReadBudget& budget) {
  if (skips_by_seeking(a) || archive_entry_is_encrypted(entry)) return archive_read_data_skip(a) >= ARCHIVE_WARN;
  std::unique_ptr<char[]> buf(new char[kBlock]);
  for (;;) {
    const la_ssize_t got = archive_read_data(a, buf.get(), kBlock);
    if (got == 0) return true;
    if (got == ARCHIVE_FAILED) return budget.over() == Damage::none;  // this member only: the next may be read
    if (got < 0 || !budget.spend(static_cast<std::uint64_t>(got))) return false;
  }
}

// The wanted member's bytes, every one counted as unpacked.
MemberText read_member(struct ::archive* a, const char* path, std::size_t max, ReadBudget& budget) {
  std::string bytes;
  std::unique_ptr<char[]> buf(new char[kBlock]);
  for (;;) {
    const la_ssize_t got = archive_read_data(a, buf.get(), kBlock);
    if (got < 0) return failed(a, budget);
    if (got == 0) return {Found::member, std::move(bytes), path};
    if (!budget.spend(static_cast<std::uint64_t>(got))) return damaged(budget.over());
    bytes.append(buf.get(), static_cast<std::size_t>(got));
    if (bytes.size() > max) return {Found::too_large, {}, path};
  }
}

// The rank of an entry among the names wanted; -1 for one not wanted, or
// not to be had (a directory, a link, an encrypted member).
int rank_of(struct archive_entry* entry, const std::vector<std::string>& names) {
  const char* path = archive_entry_pathname(entry);
  if (path == nullptr || archive_entry_filetype(entry) != AE_IFREG || archive_entry_is_encrypted(entry)) return -1;
  return top_level_rank(path, names);
}

MemberText read_with_libarchive(const std::string& host_path, const std::vector<std::string>& names,
                                std::size_t max_member, ReadBudget& budget) {
  Source source(budget);
  if (!source.open(host_path)) return damaged(Damage::unreadable);
  const Reader a = new_reader();
  source.attach(a.get());
  if (archive_read_open1(a.get()) != ARCHIVE_OK) return failed(a.get(), budget);
  MemberText best;
  int best_rank = static_cast<int>(names.size());
  struct archive_entry* entry = nullptr;
  for (int members = 1;; ++members) {
    const int r = archive_read_next_header(a.get(), &entry);
    if (r == ARCHIVE_EOF) return best;
    if (r < ARCHIVE_WARN) return failed(a.get(), budget);
    if (members > kMaxMembers) return damaged(Damage::unreadable);
    const int rank = rank_of(entry, names);
    if (rank >= 0 && rank < best_rank) {
      const char* path = archive_entry_pathname(entry);
      const bool big = archive_entry_size_is_set(entry) && archive_entry_size(entry) > static_cast<la_int64_t>(max_member);
      best = big ? MemberText{Found::too_large, {}, path} : read_member(a.get(), path, max_member, budget);
      best_rank = rank;
      // Nothing could be better than the first name; nothing can be read
      // on past damage; a member read to its end needs no passing over.
      if (rank == 0 || best.found == Found::damaged) return best;
      if (best.found == Found::member) continue;
    }
    if (!pass_over(a.get(), entry, budget)) return failed(a.get(), budget);
  }
}

}  // namespace

std::string damage_text(Damage d, const ReadBounds& bounds) {
  switch (d) {
    case Damage::walked:
      return "over " + std::to_string(bounds.walked >> 20) + " MB unpacked";
    case Damage::time:
      return bounds.time_ms % 1000 == 0 ? "over " + std::to_string(bounds.time_ms / 1000) + " s"
                                        : "over " + std::to_string(bounds.time_ms) + " ms";
    case Damage::memory:
      return "over " + std::to_string(bounds.memory >> 20) + " MB of memory";
    case Damage::not_read:
      return "not read";
    case Damage::none:
    case Damage::unreadable:
      break;
  }
  return "damaged";
}

MemberText read_top_level_member(const std::string& host_path, const std::vector<std::string>& names,
                                 const ReadBounds& bounds) {
  ReadBudget budget(bounds);
  errno = 0;  // so that a failure's ENOMEM is this read's
  if (is_arj(host_path)) return read_with_arj(host_path, names, bounds.member, budget);
  return read_with_libarchive(host_path, names, bounds.member, budget);
}

}  // namespace platform::archive
