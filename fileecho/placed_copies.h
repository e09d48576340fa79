#pragma once
// The copies of one batch of the toss put in place together, so that the
// disk is waited for once per step and not once per file:
//
//   1. each copy made under its hidden name beside its target (a name no
//      directory search sees), after a check that the disk has room, from
//      the handle its source was checked through, with its stamp;
//   2. one sync of each file system the copies lie on puts all their data
//      on the disk (a sync of each copy would wait for the disk once per
//      file);
//   3. each renamed to its name, never over a file that is there;
//   4. each directory synced once, so that the names survive a power cut.
//
// A copy that fails at 1 or 3 goes and its target is as it was; a kill
// leaves at most the hidden copies, which the toss journal names.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/fs/file.h"

namespace fileecho {

struct CopyJob {
  const platform::fs::File* source = nullptr;
  std::string hidden;  // host paths
  std::string target;
  std::uint64_t size = 0;   // what the source must give
  std::uint32_t stamp = 0;  // kInvalidStamp: the copy keeps the time it was made
};

// Whether each job's copy is in place. A failed sync is the run-time error
// report (after a failed sync of the data no copy has taken its name).
std::vector<bool> place_copies(const std::vector<CopyJob>& jobs);

}  // namespace fileecho
