#include "database/group_commit.h"

#include <algorithm>

namespace database {

void GroupCommit::flush(storage::DATAFILE& f) {
  // The header is current already: the record layer writes it with every
  // change of the free chain, and the record count is the file's size.
  if (std::find(pending_.begin(), pending_.end(), &f) == pending_.end()) pending_.push_back(&f);
  if (clock_.tick_ms() - last_ms_ >= interval_ms_) sync_all();
}

void GroupCommit::after_lines(storage::DATAFILE& descs, std::string key, std::function<void()> write) {
  held_descs_ = &descs;
  held_.push_back(std::move(write));
  if (!key.empty()) held_keys_.insert(std::move(key));
  if (held_.size() >= kMostHeld) write_held();
}

std::int32_t GroupCommit::held_record_for(storage::DATAFILE& files) {
  last_held_record_ = last_held_record_ == -1 ? storage::next_record_number(files)
                                              : storage::record_number_after(files, last_held_record_);
  return last_held_record_;
}

void GroupCommit::write_held() {
  if (held_.empty()) return;
  storage::FLUSHFILE(*held_descs_);
  // Taken out first: a held write flushes, and a flush may commit.
  std::vector<std::function<void()>> writes = std::move(held_);
  held_.clear();
  held_keys_.clear();
  last_held_record_ = -1;
  for (const std::function<void()>& write : writes) write();
}

void GroupCommit::sync_all() {
  write_held();
  for (storage::DATAFILE* f : pending_) storage::FLUSHFILE(*f);
  if (!pending_.empty()) ++commits_;
  pending_.clear();
  last_ms_ = clock_.tick_ms();
}

}  // namespace database
