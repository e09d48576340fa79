#pragma once
// KeyBuild: recreates every index of the database from the record files and
// marks the configuration as current. Run in the program directory while no
// other program of the system runs.

namespace maintenance {

// The whole run; returns the exit code. Progress goes to the console.
int run_keybuild();

}  // namespace maintenance
