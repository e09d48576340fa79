#pragma once
// Where a program finds the database: its program directory.

#include <string>
#include <string_view>

namespace database {

enum class ProgramDirRule {
  // The manager, KeyBuild and DbAudit: the directory they are started in.
  current_directory,
  // The other console programs: the current directory when KAVO.Cfg is
  // there, else the value of the environment variable KAVO (empty when unset,
  // which names the root of the current drive).
  current_or_environment,
};

// The program directory when it is the current directory: its files are
// opened, and named in reports, by their bare names ("KAVOFile.DAT").
inline constexpr std::string_view kCurrentDir = ".";

// The program directory as a path text: kCurrentDir, or $KAVO as written.
// Host paths are never cut: a cut path names another place.
std::string find_program_dir(ProgramDirRule rule);

// The program directory as a program shows it: the current directory's
// path for kCurrentDir, else the text as it is.
std::string shown_program_dir(std::string_view program_dir);

// A path text as a message names it: the host path it resolves to, else the
// text as written (a drive without a mapping).
std::string shown_path(std::string_view path_text);
// Where a program looked for KAVO.Cfg, as its refusal names it.
std::string shown_config_path(std::string_view program_dir);

// True when `dir` (a path text) names the program directory itself,
// however either is spelled. Its files are the database's: no upload
// directory or download area may be that directory, or the database files
// would be taken for uploads and area files.
bool is_program_dir(std::string_view program_dir, std::string_view dir);

// What a program says when the upload directory is the program directory,
// and when an area's is.
inline constexpr std::string_view kUploadDirIsProgramDir = "Upload Directory can not be the KAVO Directory";
inline constexpr std::string_view kAreaDirIsProgramDir = "Area Path can not be the KAVO or Upload Directory";

}  // namespace database
