#pragma once
// The start-up shared by the console programs (KAVOBAT, KAVOSRCH, UPLDNAME,
// DLCOUNTR and the doors), in this order: the storage layer is ready; the
// program directory is found; a missing KAVO.Cfg ends the program with
// "KAVO.CFG not found" and the path looked at; the configuration is read with its version check;
// a program that changes the database takes its lock (waiting while another
// writer holds it); the record files are opened; such a program marks the
// database as in work (rebuilding first after an unclean stop); the area
// table is loaded where the program uses areas.

#include <optional>
#include <string>
#include <string_view>

#include "database/area_table.h"
#include "database/config.h"
#include "database/db_lock.h"
#include "database/record_files.h"
#include "platform/clock/clock_object.h"

namespace database {

struct ProgramState {
  std::string program_dir;
  QCONFIG config;
  RecordFiles db;
  AreaTable areas;
  DatabaseLock lock;  // held by a program that changes the database
  int exit_code = 0;  // what the program ends with when the start refused
};

struct StartUp {
  unsigned record_files = kAllRecords;
  std::optional<AreaLoad> areas{};  // none: the program uses no area table
  // A program that changes the database names itself here: its start marks
  // the program directory as in work (after repairing what an unclean stop
  // left), and end_console_program clears the mark. REQUIRES: kAllRecords.
  std::string_view changes_database{};
  // A line the program writes once its record files are open, before the
  // area table is loaded ("Hold on, work in process").
  std::string_view before_areas{};
  // A program that only reads (the searches) opens its files read-only.
  bool read_only = false;
  // What a writer waits for the lock by; the host's clock when none.
  platform::Clock* clock = nullptr;
};

// False when the program must end now with state.exit_code
// (kConfigurationExit when KAVO.Cfg is missing, the line naming where it was
// looked for, or outdated; kDatabaseBusyExit when another writer kept the
// lock); what it has to say
// is written already. A record file that cannot be opened is the fatal
// report of the storage layer (code 2 with its name), as for any file the
// database cannot do without.
bool start_console_program(const StartUp& how, ProgramState& state);

// The normal end: closes the record files, clears the in-work mark of a
// program that changes the database and gives its lock up.
void end_console_program(const StartUp& how, ProgramState& state);

}  // namespace database
