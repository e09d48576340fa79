#pragma once
// DbAudit: brings the database back in line with the disks. Records of
// vanished files are removed (or, with a backup on floppy, made off line),
// present files are set on line, and files found in area directories that
// the database lacks are entered. Every change is a line of DbAudit.Log.

#include "database/job_progress.h"

namespace platform {
class Clock;
}

namespace maintenance {

// What a run did, as DbAudit.Log tells it line by line.
struct AuditCounts {
  int removed = 0;   // records of vanished files removed
  int off_line = 0;  // vanished files with a backup, set off line
  int added = 0;     // files found on disk and entered
  int skipped = 0;   // areas whose directory was not found
};

// The whole run, in the program directory; returns the exit code. The
// clock paces the commits of the removals to the disk. `counts`, when
// given, receives what the run did; `told`, when given, hears the areas
// done of each phase.
int run_dbaudit(platform::Clock& clock, AuditCounts* counts = nullptr, database::JobProgress* told = nullptr);

}  // namespace maintenance
