#include "database/group_commit.h"

#include <algorithm>

namespace database {

void GroupCommit::flush(storage::DATAFILE& f) {
  // The header is current already: the record layer writes it with every
  // change of the free chain, and the record count is the file's size.
  if (std::find(pending_.begin(), pending_.end(), &f) == pending_.end()) pending_.push_back(&f);
  if (clock_.tick_ms() - last_ms_ >= interval_ms_) sync_all();
}

void GroupCommit::sync_all() {
  for (storage::DATAFILE* f : pending_) storage::FLUSHFILE(*f);
  if (!pending_.empty()) ++commits_;
  pending_.clear();
  last_ms_ = clock_.tick_ms();
}

}  // namespace database
