#pragma once
// Which list a selector shows, and so what its file commands work on; and
// which areas the area picker offers. Inside the manager they are these
// enumerations; the letters ("DN", "UP", "NB") are only their names at the
// edges (the operations' record of a command, the tests).

#include <string_view>

namespace manager {

enum class ListMode {
  downloads,   // "DN": the files of a download area
  uploads,     // "UP": the upload directory's files
  not_backed,  // "NB": the files waiting for a backup disk
};

inline constexpr std::string_view mode_letters(ListMode m) {
  switch (m) {
    case ListMode::uploads: return "UP";
    case ListMode::not_backed: return "NB";
    case ListMode::downloads: break;
  }
  return "DN";
}

enum class AreaPick {
  download,          // a download area to move a file into
  import,            // a download area to import a Files.BBS into (no file shown)
  add_reference,     // a reference area to add the file to
  remove_reference,  // one of the file's own reference areas
};

}  // namespace manager
