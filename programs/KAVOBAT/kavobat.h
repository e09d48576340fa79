#pragma once
// KAVOBAT: the batch program. Carries out its command-line options strictly
// from left to right, showing each parameter as it is read.

#include <string>
#include <vector>

// Returns the exit code.
int run_kavobat(const std::vector<std::string>& args);
