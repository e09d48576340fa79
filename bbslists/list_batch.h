#pragma once
// The lists of one job (every area's Files.BBS, every .DIR list) put in
// place together. Each list is closed when it is complete; then one sync of
// each file system they lie on puts all their data on the disk, where a
// sync of each list would wait for the disk once per list; only then does
// each take its name. A run killed or stopped before that leaves every old
// list as it was, and the temporary files, which the next run replaces.

#include <vector>

#include "bbslists/list_file.h"

namespace bbslists {

class ListBatch {
 public:
  ListBatch() = default;
  ~ListBatch();  // lists never placed: their temporary files go
  ListBatch(const ListBatch&) = delete;
  ListBatch& operator=(const ListBatch&) = delete;

  void hold(PendingList list) { held_.push_back(std::move(list)); }
  // A failed sync is the run-time error report, naming the first list on
  // that file system; no list of the batch has then taken its name.
  void place();

 private:
  std::vector<PendingList> held_;
};

}  // namespace bbslists
