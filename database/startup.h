#pragma once
// The start-up shared by the console programs (KAVOBAT, KAVOSRCH, UPLDNAME,
// DLCOUNTR and the doors), in this order: the storage layer is ready; the
// program directory is found; a missing KAVO.Cfg ends the program with
// "KAVO.CFG not found"; the configuration is read with its version check;
// the record files are opened; the area table is loaded where the program
// uses areas.

#include <optional>
#include <string>

#include "database/area_table.h"
#include "database/config.h"
#include "database/record_files.h"

namespace database {

struct ProgramState {
  std::string program_dir;
  QCONFIG config;
  RecordFiles db;
  AreaTable areas;
};

struct StartUp {
  unsigned record_files = ALL_RECORDS;
  std::optional<AreaLoad> areas;  // none: the program uses no area table
};

// False when the program must end now with exit code 0; what it has to say
// is written already. A record file that cannot be opened is the fatal
// report of the storage layer (code 2 with its name), as for any file the
// database cannot do without.
bool start_console_program(const StartUp& how, ProgramState& state);

}  // namespace database
