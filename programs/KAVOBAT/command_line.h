#pragma once
// KAVOBAT's command line, read whole before any work. The run still goes
// from left to right and shows each parameter as it reaches it, as batch
// files expect; but a mistake anywhere in the line (an unknown option, a
// level that is no number, an option without the value it needs) is found
// first, so that the run does nothing at all rather than part of its work
// with a wrong value.

#include <string>
#include <vector>

namespace kavobat {

// One parameter as the run carries it out.
struct Step {
  std::string shown;  // the parameter as given: the screen line before the step
  // The option letter in upper case: F O L D S R W I Z T; 0 for a parameter
  // that does not begin with "-", which is only shown.
  char option = 0;
  std::string value;              // -L, -W level; -D prefix (may be empty); -I key; -S list name; -T: "", "R", "A"
  std::string directory;          // -W: the pages' directory, when one follows the level
  std::vector<std::string> keys;  // -S: the area keys after the list name; -TA: the list of echoes
};

struct CommandLine {
  std::vector<Step> steps;
  // Empty when the line is sound; else the one line naming the mistake
  // ("unknown option -Q", "-L needs a level, a whole number").
  std::string mistake;
};

CommandLine read_command_line(const std::vector<std::string>& args);

}  // namespace kavobat
