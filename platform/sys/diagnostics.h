#pragma once
// A one-line look at the running program for the sysop (a door's Ctrl-B):
// how deep its stack is, "/", and the memory still free on the machine.

#include <string>

namespace platform {

std::string process_diagnostics();

}  // namespace platform
