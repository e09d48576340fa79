#pragma once
// KAVOSRCH: the caller searches on the sysop's console, over every download
// area whatever its level, in plain text with one combined menu.


#include <string>
#include <vector>

namespace doors {

// The whole program; returns the exit code. Of its parameters only -UTF8
// counts: the console shows UTF-8 whatever its locale (or its output is
// no terminal).
int run_kavosrch(const std::vector<std::string>& args);

}  // namespace doors
