#pragma once
// KeyBuild: recreates every index of the database from the record files and
// marks the configuration as current. Run in the program directory while no
// other program of the system runs.

#include "database/job_progress.h"

namespace maintenance {

// The whole run; returns the exit code. Progress goes to the console, and
// to `told` when given.
int run_keybuild(database::JobProgress* told = nullptr);

}  // namespace maintenance
