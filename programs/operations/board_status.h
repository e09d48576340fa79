#pragma once
// KAVOBAT -Q: the board's status, for a sysop at a shell. Who holds the
// writer lock (from the operating system's table of locks, named by the
// holder's note), whether a run left work undone, when each kind of work
// last ended and how (KAVO.LOG), how many uploads wait, and the size of
// the database. It only reads: it takes no lock, writes no file, and a
// writer beside it goes on undisturbed.

#include <string>
#include <string_view>
#include <vector>

namespace operations {

// REQUIRES: program directory + KAVO.Cfg exists.
std::vector<std::string> board_status(std::string_view program_dir);

}  // namespace operations
