#pragma once
// The names of the list files: the Lists subdirectory of the program
// directory, and the lists kept in an area's own directory.

#include <string>
#include <string_view>

#include "platform/fs/dir_search.h"

namespace bbslists {

inline constexpr std::string_view kListsDir = "Lists";
inline constexpr std::string_view kFilesBbs = "Files.BBS";
inline constexpr std::string_view kOffLineBbs = "OffLine.BBS";

// program directory + "\Lists\" + name. Names built from area keys stay
// inside the directory (see database::db_path).
std::string lists_path(std::string_view program_dir, std::string_view name);

// The file a list entry names in `directory`, when it is there. A name
// that is no plain file name (a pattern, a path) names no file there.
bool find_listed_file(std::string_view directory, const std::string& name, platform::fs::DirEntry& found);

// directory + "\" + name, for a name the system makes itself.
std::string in_directory(std::string_view directory, std::string_view name);

}  // namespace bbslists
