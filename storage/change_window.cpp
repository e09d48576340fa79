#include "storage/change_window.h"

#include <utility>

#include "platform/clock/clock_object.h"
#include "storage/index_file.h"
#include "storage/page_cache.h"

namespace storage::change_window {
namespace {

using platform::fs::LockKind;
using platform::fs::RangeLock;

constexpr int kOpsPerClockRead = 32;

struct WriterState {
  bool installed = false;
  std::string lock_file;
  RangeLock lock;
  bool lock_missing = false;  // the lock file did not open since the last rest
  bool open = false;
  int depth = 0;
  bool writing_back = false;  // the pages a waiting reader needs are being written
  std::int64_t next_look_ms = 0;
  int ops_until_clock = 0;  // operations before the clock is read again
  platform::HostClock clock;
};

WriterState& writer() {
  static WriterState w;
  return w;
}

// The lock file opens once the database has one (a new database makes it
// with its first write); a file system without such locks has no windows.
bool lock_ready(WriterState& w) {
  if (w.lock.is_open()) return true;
  if (w.lock_missing) return false;
  platform::Result<RangeLock> opened = RangeLock::open(w.lock_file, LockKind::exclusive);
  if (!opened.ok()) {
    w.lock_missing = true;
    return false;
  }
  w.lock = std::move(opened).value();
  return true;
}

// Waits for the readers inside to leave, saying that it waits so that no
// new one comes in meanwhile.
void open_window(WriterState& w) {
  if (!lock_ready(w)) return;
  platform::Result<bool> got = w.lock.try_lock(kWindowByte, LockKind::exclusive);
  if (!got.ok()) return;
  if (!got.value()) {
    (void)w.lock.try_lock(kWriterWaitsByte, LockKind::shared);
    const platform::Status waited = w.lock.lock(kWindowByte, LockKind::exclusive);
    (void)w.lock.unlock(kWriterWaitsByte);
    if (!waited.ok()) return;
  }
  w.open = true;
  w.next_look_ms = w.clock.tick_ms() + kLookEveryMs;
}

void close_window(WriterState& w) {
  (void)w.lock.unlock(kWindowByte);
  w.open = false;
}

bool nothing_pending() { return !page_cache::shared_pages_pending() && !detail::roots_pending(); }

// Every tree in the cache is whole (no operation is under way): what is on
// disk becomes whole too, and the reader may come in.
void let_reader_in(WriterState& w) {
  w.writing_back = true;
  page_cache::write_shared_pages();
  detail::write_roots();
  w.writing_back = false;
  close_window(w);
}

bool reader_waits(WriterState& w) {
  platform::Result<bool> waits = w.lock.held_by_another(kReaderWaitsByte, LockKind::exclusive);
  return waits.ok() && waits.value();
}

}  // namespace

Writer::Writer(std::string lock_file) {
  WriterState& w = writer();
  w.installed = true;
  w.lock_file = std::move(lock_file);
  w.lock_missing = false;
}

Writer::~Writer() {
  WriterState& w = writer();
  if (w.open) close_window(w);
  w.lock = RangeLock();
  w.installed = false;
}

bool window_open() { return writer().open; }

void before_write(const DataFileFacts& f) {
  WriterState& w = writer();
  if (!w.installed || w.open || f.aside || f.read_only) return;
  open_window(w);
}

void between_operations() {
  WriterState& w = writer();
  if (!w.open || w.writing_back || w.depth > 0) return;
  // An operation takes a microsecond or so: the clock is read only every
  // so many, which still looks well within the interval.
  if (--w.ops_until_clock > 0) return;
  w.ops_until_clock = kOpsPerClockRead;
  const std::int64_t now = w.clock.tick_ms();
  if (now < w.next_look_ms) return;
  w.next_look_ms = now + kLookEveryMs;
  if (reader_waits(w)) let_reader_in(w);
}

void after_settling() {
  WriterState& w = writer();
  if (!w.installed) return;
  w.lock_missing = false;
  if (w.open && !w.writing_back && w.depth == 0 && nothing_pending()) close_window(w);
}

Operation::Operation() {
  between_operations();
  ++writer().depth;
}

// An operation that leaves nothing pending (a record written, an index
// closed) is a rest: a writer that then thinks or waits (reads an archive,
// waits for the sysop) keeps no reader waiting.
Operation::~Operation() {
  if (--writer().depth == 0) after_settling();
}

bool Reader::ready() {
  if (lock_.is_open()) return true;
  platform::Result<RangeLock> opened = RangeLock::open(lock_file_, LockKind::shared);
  if (!opened.ok()) return false;
  lock_ = std::move(opened).value();
  return true;
}

// A writer waiting to come in goes first. A file system that refuses such
// locks has no windows to wait for.
bool Reader::try_enter() {
  const platform::Result<bool> writer_waits = lock_.held_by_another(kWriterWaitsByte, LockKind::exclusive);
  if (writer_waits.ok() && writer_waits.value()) return false;
  const platform::Result<bool> got = lock_.try_lock(kWindowByte, LockKind::shared);
  return !got.ok() || got.value();
}

bool Reader::enter(const std::function<bool()>& wait_a_little) {
  if (inside_) return true;
  if (!ready()) return true;
  if (!try_enter()) {
    (void)lock_.try_lock(kReaderWaitsByte, LockKind::shared);
    bool entered = false;
    while (!(entered = try_enter()) && wait_a_little()) {
    }
    (void)lock_.unlock(kReaderWaitsByte);
    if (!entered) return false;
  }
  inside_ = true;
  return true;
}

void Reader::leave() {
  if (!inside_) return;
  (void)lock_.unlock(kWindowByte);
  inside_ = false;
}

}  // namespace storage::change_window
