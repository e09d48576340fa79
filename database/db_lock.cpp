/*
 * Gets the directory lock for a program about to write, polling while another process holds it and
 * telling the user who that is. The environment sets the longest wait and the caller's clock
 * measures it. Only once the lock is held are the change-window writer created and the holder's
 * note written.
 */
#include "database/db_lock.h"

#include <string>

#include "database/db_files.h"
#include "database/program_dir.h"
#include "database/utilpak.h"
#include "database/work_mark.h"
#include "platform/console/console.h"
#include "platform/fs/run_time_error.h"
#include "platform/sys/environment.h"

namespace database {
namespace {

// How often a waiting writer looks again.
constexpr std::int64_t kPollMs = 200;

// A lock held elsewhere is an ok result whose held() is false, so the caller can poll; only a
// failed attempt is reported as a run-time error.
platform::fs::DirectoryLock try_once(std::string_view program_dir) {
  platform::Result<platform::fs::DirectoryLock> got = platform::fs::DirectoryLock::try_lock(program_dir);
  if (!got.ok()) platform::run_time_error("locking", shown_program_dir(program_dir), got.status());
  return std::move(got).value();
}

long holder_of(std::string_view program_dir) {
  platform::Result<long> pid = platform::fs::directory_lock_holder(program_dir);
  return pid.ok() ? pid.value() : 0;
}

}  // namespace

int lock_wait_seconds() {
  const std::string text = platform::environment(kLockWaitVariable);
  // Digits only, six at most: "0" and "999999" are accepted, while "-5", "10s" and "1000000" give
  // the default of 300.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 6) {
    return kDefaultLockWait;
  }
  return ASTR2INT(text);
}

std::string holder_line(std::string_view program_dir, long pid) {
  const std::string who = platform::fs::read_note(db_path(program_dir, kLockFile));
  const std::string process = "process " + INT2ASTR(static_cast<std::int32_t>(pid));
  std::string line = "The database is in use by ";
  if (who.empty()) return line + (pid > 0 ? process : "another program");
  return line + who + (pid > 0 ? " (" + process + ")" : "");
}

bool DatabaseLock::take(std::string_view program_dir, std::string_view program, platform::Clock& clock) {
  lock_ = try_once(program_dir);
  if (!lock_.held()) {
    const int wait = lock_wait_seconds();
    const long pid = holder_of(program_dir);
    platform::console::write_line(holder_line(program_dir, pid) + ": waiting up to " + INT2ASTR(wait) +
                                  " seconds");
    // With a wait of 0 the deadline is already reached, so the loop is skipped and the refusal
    // follows at once.
    const std::int64_t until = clock.tick_ms() + std::int64_t{wait} * 1000;
    while (!lock_.held() && clock.tick_ms() < until) {
      clock.sleep_ms(kPollMs);
      lock_ = try_once(program_dir);
    }
    if (!lock_.held()) {
      platform::console::write_line("The database is still in use: nothing was changed");
      return false;
    }
  }
  // Built after the lock is won, and release() drops it before the lock, so the writer exists only
  // under the lock.
  writer_ = std::make_unique<storage::change_window::Writer>(db_path(program_dir, kFileDat));
  // Only a help for whoever waits: a note lost to a kill or a full disk
  // costs nothing but the holder's name in their line.
  (void)lock_.write_note(db_path(program_dir, kLockFile), work_started_text(program));
  return true;
}

bool DatabaseLock::take(std::string_view program_dir, std::string_view program) {
  platform::HostClock clock;
  return take(program_dir, program, clock);
}

}  // namespace database
