#pragma once
// Durability by group commit. Every write reaches the operating system at
// once (a killed program loses nothing it wrote); the commit to the disk,
// which costs a disk round trip, is made for the data files written so far
// at most once a second during a long run and always at the end of a
// routine (sync_all), so that a power loss loses at most the last second.

#include <cstdint>
#include <vector>

#include "platform/clock/clock_object.h"
#include "storage/data_file.h"

namespace database {

class GroupCommit {
 public:
  explicit GroupCommit(platform::Clock& clock, std::int64_t interval_ms = 1000)
      : clock_(clock), interval_ms_(interval_ms), last_ms_(clock.tick_ms()) {}
  GroupCommit(const GroupCommit&) = delete;
  GroupCommit& operator=(const GroupCommit&) = delete;

  // Where the Part flushes `f`: its header is written now, and the files
  // written since the last commit are committed when that was a second ago.
  void flush(storage::DATAFILE& f);
  // Commits every file flushed since its last commit.
  // REQUIRES: those files are still open (sync_all before closing them).
  void sync_all();
  int commits() const { return commits_; }

 private:
  platform::Clock& clock_;
  std::int64_t interval_ms_;
  std::int64_t last_ms_;
  std::vector<storage::DATAFILE*> pending_;
  int commits_ = 0;
};

}  // namespace database
