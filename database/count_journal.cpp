#include "database/count_journal.h"

#include <algorithm>
#include <array>

#include "database/db_files.h"
#include "database/journal_file.h"
#include "database/record_io.h"
#include "platform/base/status.h"
#include "platform/fs/file.h"
#include "platform/fs/fs_ops.h"
#include "platform/fs/path.h"
#include "platform/fs/run_time_error.h"
#include "platform/fs/text_file.h"
#include "storage/coding.h"

namespace database {
namespace {

namespace fs = platform::fs;
namespace coding = storage::coding;

constexpr std::string_view kMagic = "KAVOCNT1";
// Eight bytes of magic, four of body length and four of checksum.
constexpr std::size_t kHeader = 16;
// Four bytes of record number, two of downloads, then the name's length byte and 12 characters: 4
// + 2 + 13 = 19.
constexpr std::size_t kCountBytes = 19;
constexpr std::size_t kNameCapacity = 12;
// Bits of the flags byte: removing the transfer file and writing a bookmark line gives 1 + 2 + 4 =
// 7.
constexpr std::uint8_t kRemoveTransfer = 1, kReplaceBookmark = 2, kBookmarkLine = 4;
// A run counts at most one entry per record, and no record file holds more
// records than this; a count above it is damage, not a journal.
constexpr std::uint32_t kMostCounts = 0x7fffffff / kCountBytes;

// The FNV-1a hash, wrapping modulo 2^32. Bytes are taken as unsigned, since a sign-extended char
// would change the result. A change here makes journals already on disk fail their check.
std::uint32_t fnv1a(std::string_view bytes) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : bytes) h = (h ^ c) * 16777619u;
  return h;
}

void put_u32(std::string& out, std::uint32_t v) {
  std::array<std::uint8_t, 4> b;
  coding::put_u32(b.data(), v);
  out.append(reinterpret_cast<const char*>(b.data()), b.size());
}

// Checks no bounds: callers must test the size first.
const std::uint8_t* bytes_of(std::string_view s, std::size_t at) {
  return reinterpret_cast<const std::uint8_t*>(s.data()) + at;
}

std::string body_of(const CountJournal& j) {
  // The length is stored in one byte, so the journal holds at most 255 characters of the line.
  const std::size_t line_len = std::min<std::size_t>(j.bookmark_line.size(), 255);
  std::string body;
  // The fixed 6 bytes are the flags, the line length and the four-byte count; an empty line with
  // two counts makes 6 + 0 + 38 = 44.
  body.reserve(6 + line_len + j.counts.size() * kCountBytes);
  std::uint8_t flags = j.remove_transfer_file ? kRemoveTransfer : 0;
  if (j.bookmark != BookmarkChange::keep) flags |= kReplaceBookmark;
  if (j.bookmark == BookmarkChange::line) flags |= kBookmarkLine;
  body.push_back(static_cast<char>(flags));
  body.push_back(static_cast<char>(line_len));
  body.append(j.bookmark_line, 0, line_len);
  put_u32(body, static_cast<std::uint32_t>(j.counts.size()));
  std::array<std::uint8_t, kCountBytes> c;
  for (const NewCount& n : j.counts) {
    coding::put_i32(c.data(), n.record);
    coding::put_u16(c.data() + 4, n.downloads);
    coding::put_text(c.data() + 6, kNameCapacity, n.name);
    body.append(reinterpret_cast<const char*>(c.data()), c.size());
  }
  return body;
}

bool decode_body(std::string_view body, CountJournal& j) {
  if (body.size() < 6) return false;
  const std::uint8_t flags = *bytes_of(body, 0);
  const std::size_t line_len = *bytes_of(body, 1);
  if (body.size() < 6 + line_len) return false;
  const std::uint32_t n = coding::get_u32(bytes_of(body, 2 + line_len));
  // The limit on n is tested before the multiplication, so a damaged count cannot overflow it. The
  // size must then match exactly: a line of 10 characters and 3 counts needs 6 + 10 + 57 = 73
  // bytes. j is untouched until this passes.
  if (n > kMostCounts || body.size() != 6 + line_len + std::size_t{n} * kCountBytes) return false;
  j = CountJournal{};
  j.remove_transfer_file = (flags & kRemoveTransfer) != 0;
  // The replace bit decides first; without it the line bit is ignored and the bookmark is kept.
  j.bookmark = (flags & kReplaceBookmark) == 0 ? BookmarkChange::keep
               : (flags & kBookmarkLine) != 0  ? BookmarkChange::line
                                               : BookmarkChange::empty;
  j.bookmark_line.assign(body.substr(2, line_len));
  j.counts.resize(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint8_t* c = bytes_of(body, 6 + line_len + std::size_t{i} * kCountBytes);
    j.counts[i].record = coding::get_i32(c);
    j.counts[i].downloads = coding::get_u16(c + 4);
    coding::get_text(c + 6, kNameCapacity, j.counts[i].name);
  }
  return true;
}

void write_journal(std::string_view program_dir, const CountJournal& j) {
  const std::string temp = db_path(program_dir, kCountJournalTemp);
  const std::string host = write_synced_data(temp, encode_count_journal(j));
  // The rename is the commit: before it there is no journal, after it a
  // whole one. It is on disk before the first count is written, or a power
  // cut could keep the counts and lose the journal, and the next run would
  // count the transfer file again.
  const platform::Status s = fs::replace_file(temp, db_path(program_dir, kCountJournalFile));
  if (!s.ok()) platform::run_time_error("renaming", temp, s);
  sync_directory_of(host, db_path(program_dir, kCountJournalFile));
}

// Each count goes to its record only while the record is still the file it
// was worked out for; the name check keeps a journal from a stale database
// (restored from a backup, say) off records that now hold other files.
void apply_counts(storage::DATAFILE& files, const std::vector<NewCount>& counts) {
  FILEDATATYPE f;
  for (const NewCount& n : counts) {
    // Record 0 is never a target, and a number at or past the file's length is passed over.
    if (n.record <= 0 || n.record >= storage::FILELEN(files)) continue;
    get_record(files, n.record, f);
    // An equal count means the record was already updated. If a run raised 7 to 9 and was killed
    // after that write, replay finds 9 and leaves it, rather than adding 2 again.
    if ((f.ONLINE != 'Y' && f.ONLINE != 'N') || f.FILENAM != n.name || f.NUMOFDL == n.downloads) continue;
    f.NUMOFDL = n.downloads;
    put_record(files, n.record, f);
  }
  // Flushed before the caller goes on to remove the journal, which until then is the only other
  // copy of the totals.
  storage::FLUSHFILE(files);
}

// The bookmark is replaced as the lists are: a temporary copy beside it
// (no DOS name, so no directory search sees it) renamed over it.
void replace_bookmark(std::string_view program_dir, const CountJournal& j) {
  const std::string path = db_path(program_dir, kBookmarkFile);
  platform::Result<std::string> host = fs::resolve(path);
  if (!host.ok()) platform::run_time_error("creating", path, host.status());
  const std::string temp = host.value() + ".kavo-new";
  fs::TextWriter out;
  if (platform::Status s = out.create_at(temp); !s.ok()) platform::run_time_error("creating", path, s);
  out.report_as(path);
  if (j.bookmark == BookmarkChange::line) out.write_line(j.bookmark_line);
  if (platform::Status s = out.sync_unreported(); !s.ok()) platform::run_time_error("writing", path, s);
  out.close();
  if (platform::Status s = fs::replace_file(temp, path); !s.ok()) platform::run_time_error("renaming", path, s);
}

void sync_program_dir(std::string_view program_dir) {
  if (platform::Status s = fs::sync_directory(program_dir); !s.ok()) {
    platform::run_time_error("writing", db_path(program_dir, kCountJournalFile), s);
  }
}

void remove_if_present(const std::string& path) {
  platform::Status s = fs::remove_file(path);
  // A file already gone is the wanted result, so only other failures are reported.
  if (!s.ok() && s.dos_code() != platform::dos::kFileNotFound && s.dos_code() != platform::dos::kPathNotFound) {
    platform::run_time_error("erasing", path, s);
  }
}

// The bookmark and the transfer file's removal are on disk (their
// directory synced once) before the journal goes: a cut that kept the
// journal's removal but lost them would leave XferDn.Dat to be counted
// again, or the old bookmark to count its log again.
void finish(std::string_view program_dir, const CountJournal& j) {
  if (j.bookmark != BookmarkChange::keep) replace_bookmark(program_dir, j);
  if (j.remove_transfer_file) {
    (void)fs::remove_file(db_path(program_dir, kXferDnFile));  // a failure to delete is no reason to stop
  }
  if (j.bookmark != BookmarkChange::keep || j.remove_transfer_file) sync_program_dir(program_dir);
}

// The journal's removal made durable too: a journal that came back would
// remove a transfer file the BBS wrote after it went.
void remove_journal(std::string_view program_dir) {
  remove_if_present(db_path(program_dir, kCountJournalFile));
  sync_program_dir(program_dir);
}

bool read_journal(const std::string& path, std::string& bytes) {
  platform::Result<fs::File> opened = fs::File::open(path, fs::OpenMode::read_only);
  if (!opened.ok()) {
    // False means only that there is no journal; any other open failure ends the program, so that
    // existing counts are not silently passed over.
    const int code = opened.status().dos_code();
    if (code == platform::dos::kFileNotFound || code == platform::dos::kPathNotFound) return false;
    platform::run_time_error("opening", path, opened.status());
  }
  fs::File f = std::move(opened).value();
  platform::Result<std::uint64_t> size = f.size();
  if (!size.ok()) platform::run_time_error("reading", path, size.status());
  bytes.assign(size.value(), '\0');
  std::size_t got = 0;
  platform::Status s = f.read_at(0, bytes.data(), bytes.size(), &got);
  if (!s.ok()) platform::run_time_error("reading", path, s);
  // Cut to what was really read, so a short read fails the length check in decode_count_journal.
  bytes.resize(got);
  (void)f.close();
  return true;
}

}  // namespace

// slot_ maps a record number to its place in counts_ plus one, with 0 for a record not seen yet.
// If record 12 is the first download, slot_[12] becomes 1 and its entry is counts_[0]. records_
// and counts_ grow together and share their index. The record number must not be negative, as it
// is used as an unsigned index.
void CountTally::add_download(std::int32_t record) {
  const auto r = static_cast<std::size_t>(record);
  // Grows to the whole file's length at once, so later records seldom need another resize.
  if (slot_.size() <= r) slot_.resize(std::max<std::size_t>(r + 1, static_cast<std::size_t>(storage::FILELEN(files_))));
  if (slot_[r] == 0) {
    records_.emplace_back();
    get_record(files_, record, records_.back());
    // Counting starts from the stored total, so downloads holds the new total and not the number
    // added.
    counts_.push_back({record, records_.back().FILENAM, records_.back().NUMOFDL});
    slot_[r] = counts_.size();
  }
  NewCount& n = counts_[slot_[r] - 1];
  if (n.downloads < kMaxDownloads) ++n.downloads;  // never wraps to 0
}

void CountTally::commit(std::string_view program_dir, CountJournal rest) {
  rest.counts = std::move(counts_);
  const bool counted = !rest.counts.empty();
  if (counted) {
    write_journal(program_dir, rest);
    for (std::size_t i = 0; i < rest.counts.size(); ++i) {
      if (records_[i].NUMOFDL == rest.counts[i].downloads) continue;  // at 65535 already
      records_[i].NUMOFDL = rest.counts[i].downloads;
      put_record(files_, rest.counts[i].record, records_[i]);
    }
    storage::FLUSHFILE(files_);
  }
  finish(program_dir, rest);
  if (counted) remove_journal(program_dir);
  records_.clear();
  slot_.clear();
}

std::string encode_count_journal(const CountJournal& j) {
  const std::string body = body_of(j);
  std::string out(kMagic);
  put_u32(out, static_cast<std::uint32_t>(body.size()));
  // The checksum covers the body only. The smallest journal, with no line and no counts, is 16 + 6
  // = 22 bytes.
  put_u32(out, fnv1a(body));
  return out + body;
}

bool decode_count_journal(std::string_view bytes, CountJournal& j) {
  // The size test comes first, as the reads at 8 and 12 below need a full header.
  if (bytes.size() < kHeader || bytes.substr(0, kMagic.size()) != kMagic) return false;
  const std::uint32_t length = coding::get_u32(bytes_of(bytes, 8));
  // Both a truncated journal and one with extra bytes are refused.
  if (bytes.size() - kHeader != length) return false;
  const std::string_view body = bytes.substr(kHeader);
  if (coding::get_u32(bytes_of(bytes, 12)) != fnv1a(body)) return false;
  return decode_body(body, j);
}

void replay_count_journal(std::string_view program_dir, storage::DATAFILE& files) {
  const std::string path = db_path(program_dir, kCountJournalFile);
  std::string bytes;
  if (read_journal(path, bytes)) {
    CountJournal j;
    if (decode_count_journal(bytes, j)) {
      apply_counts(files, j.counts);
      finish(program_dir, j);
    }
    remove_journal(program_dir);
  }
  remove_if_present(db_path(program_dir, kCountJournalTemp));
}

}  // namespace database
