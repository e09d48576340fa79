#pragma once
// KAVOSRCH: the caller searches on the sysop's console, over every download
// area whatever its level, in plain text with one combined menu.

namespace doors {

// The whole program; returns the exit code.
int run_kavosrch();

}  // namespace doors
