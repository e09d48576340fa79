#pragma once
// The steps of KAVOBAT that keep a board running: -C (the configuration
// check), -Q (the status), -B DIR (the backup), and the summary in KAVO.LOG
// of every step of a run.

#include <cstdint>
#include <string>
#include <string_view>

#include "database/record_files.h"
#include "platform/clock/clock_object.h"

namespace operations {

// -C and -Q stand alone on the command line and run without the start-up
// of a writer: no lock, no in-work mark, no file written. They end with
// the program's exit code: kConfigurationExit without KAVO.Cfg; for -C
// also when any check failed (kCheckFailedExit), else 0.
int run_configuration_check();
int run_status();

// The exit code of a configuration check that found something wrong: the
// usual "configuration error" code, as for a missing KAVO.Cfg.
inline constexpr int kCheckFailedExit = 78;

// -B DIR, inside a run that holds the lock: the record files flushed (their
// headers current on disk), then the copy with its progress line and a
// summary line. False, with the line saying why, when DIR may not take it.
bool back_up_step(std::string_view program_dir, std::string_view dir, database::RecordFiles& db);

// What a step of the run did, measured around it: the file records it
// added (uploads loaded, files imported) and its time, for KAVO.LOG.
class StepWatch {
 public:
  explicit StepWatch(database::RecordFiles& db);
  // "KAVOBAT -F: 3 new uploads loaded, done, 0.4 s" into the log, and on
  // the screen or standard error (tell_summary).
  void log(char option);

 private:
  database::RecordFiles& db_;
  platform::HostClock clock_;
  std::int32_t records_before_;
  std::int64_t began_ms_;
};

}  // namespace operations
