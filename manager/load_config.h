#pragma once
// LOADCONFIG: the configuration read before the screen is set up, with the
// backup drive corrected and the version checked; on a first run, after
// the sysop agrees on the console, a new database and configuration.

#include "manager/manager_state.h"

namespace manager {

// False when the manager must end now (exit code 0): an outdated
// configuration (the message is written), or a first run the sysop did not
// confirm (nothing is made).
bool LOADCONFIG(ManagerState& state);

}  // namespace manager
