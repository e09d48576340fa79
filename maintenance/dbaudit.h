#pragma once
// DbAudit: brings the database back in line with the disks. Records of
// vanished files are removed (or, with a backup on floppy, made off line),
// present files are set on line, and files found in area directories that
// the database lacks are entered. Every change is a line of DbAudit.Log.

namespace platform {
class Clock;
}

namespace maintenance {

// The whole run, in the program directory; returns the exit code. The
// clock paces the commits of the removals to the disk.
int run_dbaudit(platform::Clock& clock);

}  // namespace maintenance
