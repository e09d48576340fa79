#pragma once
// What a board holds, as a sysop would compare two of them: every file
// record in use with its areas, name, size, date, uploader, download
// count, backup disk and description; every area; and the bytes of every
// other file of the tree (lists, pages, logs, bookmarks, journals). The
// record and index files themselves are left out: a repair may lay out the
// same records and keys differently; so are the program directory's notes
// (the lock's holder, the run log) and the archivers' scratch directory.

#include <map>
#include <string>
#include <vector>

namespace testing_support {

// Entry name ("file GAME.ZIP in A", "area A", "bytes KAVO/Lists/AllFiles.Lst")
// -> what it holds, one readable text.
using BoardDump = std::map<std::string, std::string>;

// `root` holds the whole board, `program_dir` (below it) its database.
BoardDump board_dump(const std::string& root, const std::string& program_dir);

// The entries that differ, one line each with both sides (each cut to a
// readable length), `a_name` and `b_name` saying which side is which.
std::vector<std::string> dump_differences(const BoardDump& a, const BoardDump& b, const std::string& a_name,
                                          const std::string& b_name);

}  // namespace testing_support
