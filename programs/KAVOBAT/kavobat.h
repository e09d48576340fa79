#pragma once
// KAVOBAT: the batch program. Carries out the steps of its command line
// strictly from left to right, showing each parameter as it reaches it.

#include <vector>

#include "programs/KAVOBAT/command_line.h"

// REQUIRES: the steps of a sound command line. Returns the exit code.
int run_kavobat(const std::vector<kavobat::Step>& steps);
