/*
 * Gets the one-writer lock, polling for it while another process holds it. The first attempt is
 * silent; only when it fails are the wait limit and the holder looked up and shown. Once the lock
 * is held, take leaves its own start text in the lock file, which holder_line in another waiting
 * program reads back.
 */
#include "database/db_lock.h"

#include <string>

#include "database/db_files.h"
#include "database/utilpak.h"
#include "database/work_mark.h"
#include "platform/console/console.h"
#include "platform/fs/run_time_error.h"
#include "platform/fs/text_file.h"
#include "platform/sys/environment.h"

namespace database {
namespace {

// How often a waiting writer looks again.
constexpr std::int64_t kPollMs = 200;

// A lock held elsewhere is no error: it comes back as a FileLock whose held() is false, and take
// polls on that. Only a failed attempt goes to the run-time error report.
platform::fs::FileLock try_once(const std::string& name) {
  platform::Result<platform::fs::FileLock> got = platform::fs::FileLock::try_lock(name);
  if (!got.ok()) platform::run_time_error("locking", name, got.status());
  return std::move(got).value();
}

// The holder's own words, "KAVOBAT started 2026-12-20 18:20:00"; empty when
// the file holds none.
std::string holder_text(const std::string& name) {
  platform::fs::TextReader r;
  if (!r.open(name).ok()) return "";
  std::string line;
  if (!r.read_line(line)) line.clear();
  r.close();
  return line;
}

// A holder that cannot be determined becomes 0 instead of an error, as the number serves only the
// waiting message.
long holder_of(const std::string& name) {
  platform::Result<long> pid = platform::fs::lock_holder(name);
  return pid.ok() ? pid.value() : 0;
}

}  // namespace

int lock_wait_seconds() {
  const std::string text = platform::environment(kLockWaitVariable);
  // Only one to six digits are accepted, so the largest wait is 999999 seconds; "-5", "1.5" and
  // "1000000" all give the default.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 6) {
    return kDefaultLockWait;
  }
  return ASTR2INT(text);
}

std::string holder_line(std::string_view program_dir, long pid) {
  const std::string who = holder_text(db_path(program_dir, kLockFile));
  std::string line = "The database is in use by ";
  if (!who.empty()) line += who + " (process " + INT2ASTR(pid) + ")";
  else line += "process " + INT2ASTR(pid);
  return line;
}

bool DatabaseLock::take(std::string_view program_dir, std::string_view program, platform::Clock& clock) {
  const std::string name = db_path(program_dir, kLockFile);
  lock_ = try_once(name);
  if (!lock_.held()) {
    const int wait = lock_wait_seconds();
    const long pid = holder_of(name);
    platform::console::write_line(holder_line(program_dir, pid) + ": waiting up to " + INT2ASTR(wait) +
                                  " seconds");
    // The deadline is fixed once, in 64-bit milliseconds. A wait of 0 makes it already reached, so
    // the loop is skipped and the refusal follows at once.
    const std::int64_t until = clock.tick_ms() + std::int64_t{wait} * 1000;
    while (!lock_.held() && clock.tick_ms() < until) {
      clock.sleep_ms(kPollMs);
      lock_ = try_once(name);
    }
    if (!lock_.held()) {
      platform::console::write_line("The database is still in use: nothing was changed");
      return false;
    }
  }
  // Only a help for whoever waits: a text lost to a kill or a full disk
  // costs nothing but the holder's name in their line.
  (void)lock_.describe(work_started_text(program));
  return true;
}

bool DatabaseLock::take(std::string_view program_dir, std::string_view program) {
  platform::HostClock clock;
  return take(program_dir, program, clock);
}

}  // namespace database
