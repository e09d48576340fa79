#pragma once
// The fatal report in a door. Nobody may be at the node's console, and a
// caller waits on the line: so the report waits for no key. It writes
// TACCESS.ERR, shows its box on the local screen, tells the caller one
// line, and the door ends at once with exit code 1, by its normal way out,
// so that the line and the local terminal are given back as they were
// found. (The default report's wait for a key is for a sysop at a console
// program.)

#include <string_view>

#include "doors/door.h"
#include "storage/fatal_report.h"

namespace doors {

inline constexpr std::string_view kFatalCallerLine = "Sorry, the file base cannot be read now. Please call again later.";
inline constexpr int kFatalExit = 1;

// What the door's report throws through the work that failed, to be caught
// where the door runs (run_door), which then ends with kFatalExit.
struct FatalReportMade {};

// While one lives, a fatal report of the storage layer is the door's.
// One at a time.
class FatalReportInDoor {
 public:
  explicit FatalReportInDoor(Door& door);
  ~FatalReportInDoor();
  FatalReportInDoor(const FatalReportInDoor&) = delete;
  FatalReportInDoor& operator=(const FatalReportInDoor&) = delete;

 private:
  storage::FatalHandler previous_;
};

}  // namespace doors
