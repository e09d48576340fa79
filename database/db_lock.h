#pragma once
// One writer at a time. Every program that may change the database holds
// the lock of the program directory for as long as it may change it: the
// batch programs and the utilities from before their record files are
// opened until their end, the manager while its database is open. A second
// writer shows who holds the lock, waits a bounded time for it, and
// otherwise ends with kDatabaseBusyExit having changed nothing. The lock is
// the operating system's, of the directory itself (DirectoryLock), so a
// killed holder never leaves it held, no close of another file drops it,
// and no file stands for it; the in-work mark KAVO.RUN found by a program
// that holds the lock is therefore always the mark of a run that is gone.
// KAVO.LCK only tells a waiter who holds the lock: the holder makes it anew
// once it has the lock, and deleting it changes nothing. The holder writes
// only inside change windows (storage/change_window.h). The searches only
// read and take no lock.

#include <string>
#include <string_view>

#include "platform/clock/clock_object.h"
#include <memory>

#include "platform/fs/directory_lock.h"
#include "storage/change_window.h"

namespace database {

// The holder's note: "KAVOBAT started 2026-12-20 18:20:00".
inline constexpr std::string_view kLockFile = "KAVO.LCK";
// Seconds to wait for another writer; the default is kDefaultLockWait.
inline constexpr std::string_view kLockWaitVariable = "KAVO_LOCK_WAIT";
inline constexpr int kDefaultLockWait = 300;
// The exit code of a program that gave up waiting: the database is as the
// other writer leaves it, and this run may simply be repeated later. It is
// the usual "temporary failure" code, and no DOS error code (which a failed
// read or write exits with) is ever 75, so a script can tell the two apart.
inline constexpr int kDatabaseBusyExit = 75;

class DatabaseLock {
 public:
  // Takes the lock for `program`, waiting while another process holds it.
  // While it waits it writes one line naming the holder; when the wait ends
  // without the lock, it writes the refusal and returns false. A program
  // directory that cannot be locked is the run-time error report.
  bool take(std::string_view program_dir, std::string_view program, platform::Clock& clock);
  // The same by the host's clock.
  bool take(std::string_view program_dir, std::string_view program);
  bool held() const { return lock_.held(); }
  void release() {
    writer_.reset();
    lock_.release();
  }

 private:
  platform::fs::DirectoryLock lock_;
  // While the lock is held this process writes the shared files only
  // inside change windows, so that the searches beside it see whole states.
  std::unique_ptr<storage::change_window::Writer> writer_;
};

// The seconds a writer waits, from kLockWaitVariable (a number of seconds,
// 0 for no wait); kDefaultLockWait when it is unset or not a number.
int lock_wait_seconds();

// "The database is in use by KAVOBAT started 2026-12-20 18:20:00 (process
// 1234)": who holds the lock, from the holder's note; the process alone
// when the note is missing, and the note alone when the process is not
// known (0).
std::string holder_line(std::string_view program_dir, long pid);

}  // namespace database
