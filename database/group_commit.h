#pragma once
// Durability by group commit. Every write reaches the operating system at
// once (a killed program loses nothing it wrote); the commit to the disk,
// which costs a disk round trip, is made for the data files written so far
// at most once a second during a long run and always at the end of a
// routine (sync_all), so that a power loss loses at most the last second.
//
// A power loss may keep any write of the last second and lose any other, so
// a write that points at description lines written before it (a new file's
// record, a file switched to new lines) is held here until one sync of the
// description file has put all those lines on the disk: the cut then finds
// lines no record reaches (freed by the repair of the next start, and the
// next run enters the file again) or the record with its lines, never a
// record whose lines are lost. One sync serves up to kMostHeld writes.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "database/record_files.h"
#include "database/records.h"
#include "platform/clock/clock_object.h"
#include "storage/data_file.h"

namespace database {

class GroupCommit {
 public:
  explicit GroupCommit(platform::Clock& clock, std::int64_t interval_ms = 1000)
      : clock_(clock), interval_ms_(interval_ms), last_ms_(clock.tick_ms()) {}
  GroupCommit(const GroupCommit&) = delete;
  GroupCommit& operator=(const GroupCommit&) = delete;

  // Where a routine flushes `f`: its header is written now, and the files
  // written since the last commit are committed when that was a second ago.
  void flush(storage::DATAFILE& f);
  // Commits every file flushed since its last commit, the held writes first.
  // REQUIRES: those files are still open (sync_all before closing them).
  void sync_all();
  int commits() const { return commits_; }

  static constexpr std::size_t kMostHeld = 256;
  // Holds `write` until `descs` is synced; `key` (a file's base name, or
  // empty) is what `holds` answers for while it waits.
  // REQUIRES: every held write names the same `descs`, still open when they run.
  void after_lines(storage::DATAFILE& descs, std::string key, std::function<void()> write);
  // A new file whose record waits for its lines (description_chain.h): the
  // held files' lines are written together, synced, then their records are
  // added together, each run at the end of a file in one write; `then`
  // follows each with the record's number. Until then no record reaches
  // the lines, so that nothing of them need be on the disk.
  struct HeldFile {
    FILEDATATYPE file;
    std::vector<std::int32_t> lines;      // its description records (taken), which name `owner`
    std::vector<std::uint8_t> line_bytes;  // those records, back to back
    std::int32_t owner = 0;               // the record it was expected to take
    std::function<void(const FILEDATATYPE&, std::int32_t)> then;
  };
  void after_lines(RecordFiles& db, std::string key, HeldFile file);
  bool holds(const std::string& key) const { return held_keys_.contains(key); }
  // The record a file added to `files` now will take when the held
  // additions before it have run: each call counts one more addition.
  std::int32_t held_record_for(storage::DATAFILE& files);
  // Syncs the description file and runs the held writes, in the order held.
  // A routine runs them before it closes what they write to.
  void write_held();

 private:
  platform::Clock& clock_;
  std::int64_t interval_ms_;
  std::int64_t last_ms_;
  std::vector<storage::DATAFILE*> pending_;
  int commits_ = 0;
  storage::DATAFILE* held_descs_ = nullptr;
  std::vector<std::function<void()>> held_;
  RecordFiles* held_db_ = nullptr;
  std::vector<HeldFile> held_files_;
  std::unordered_set<std::string> held_keys_;
  std::int32_t last_held_record_ = -1;  // -1: no addition held
};

}  // namespace database
