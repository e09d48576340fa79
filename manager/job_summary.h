#pragma once
// What a long job of the manager did (an import, a load of uploads, a list
// writer), for the information box at its end: the file records it added
// and the time it took, as KAVOBAT's log tells of its steps.
//
//   JobSummary job(clock, state.db.files);
//   ...the job...
//   app.inform(job.imported(areas));   // "Imported 841 files from 12 areas, 1.8 s"

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock/clock_object.h"
#include "storage/data_file.h"

namespace manager {

class JobSummary {
 public:
  // REQUIRES: `files` (KAVOFile.DAT) is open, and stays so for the job.
  JobSummary(platform::Clock& clock, const storage::DATAFILE& files);

  std::string imported(int areas) const;
  std::string loaded() const;                     // "Loaded 3 new uploads, 0.2 s"
  std::string written(std::string_view what) const;  // "Files.BBS lists written, 0.4 s"

 private:
  std::int32_t added() const;
  std::string took() const;

  platform::Clock& clock_;
  const storage::DATAFILE& files_;
  std::int32_t records_before_;
  std::int64_t began_ms_;
};

}  // namespace manager
