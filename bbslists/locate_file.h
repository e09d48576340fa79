#pragma once
// LOCATEFILE: whether a file of the same base name is on file, among the
// uploads or in a download area. GAME.ZIP and GAME.ARJ are the same file here.

#include <cstdint>
#include <string>
#include <string_view>

#include "bbslists/session.h"

namespace bbslists {

// The file the manager's selector has highlighted, whose own name must not
// clash with itself when it is renamed (mode "ALL").
struct CurrentFile {
  std::string FILENAM;
  std::string home_area;  // AREAKEY slot 1; empty for an upload
};

struct Located {
  std::int32_t record = 0;  // the matching file record
  std::string location;     // "Uploads Directory", or the DESCR of the area
};

// Modes: "INP" searches the upload index first, then every download area;
// "ALL" does the same but passes over `current` itself; any other mode
// ("DLS") searches the download areas only. In each index only the first key
// not below the base name and a dot is looked at. The base name is compared
// in upper case, as every stored name is.
// `out` is set only when a match is found.
bool LOCATEFILE(Session& s, std::string_view mode, std::string_view name, Located& out,
                const CurrentFile* current = nullptr);

// LOCATEFILE in mode "INP" without the location text: whether a file of this
// base name is on file (the duplicate test of the import).
bool on_file_by_base_name(Session& s, std::string_view name);

}  // namespace bbslists
