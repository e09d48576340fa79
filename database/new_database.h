#pragma once
// A new, empty database in the program directory: KAVO.Cfg, the three record
// files and every index the programs expect (the area, upload, date and
// not-backed-up indexes), each made and closed at once.

#include <string>
#include <string_view>

#include "database/config.h"

namespace database {

enum class ExistingFiles {
  replace,  // every file is made anew
  keep,     // only the missing files are made: a board whose configuration was lost keeps its database
};

// Returns the name of the first file that could not be made, or "" when all were.
std::string create_database(std::string_view program_dir, const QCONFIG& config, ExistingFiles existing);

}  // namespace database
