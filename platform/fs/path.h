#pragma once
// Path texts as the system stores them ("C:\BBS\FILES", "FILES\NEW.ZIP", or a
// Linux path) turned into host paths.
//
//  - A drive letter maps through the environment variable KAVO_DRIVE_<letter>
//    (KAVO_DRIVE_C=/srv/dos/c); a drive without a mapping is "path not found".
//    "C:NAME" is taken relative to the drive's root: there is no per-drive
//    current directory here.
//  - Backslashes become slashes. A text starting with "/" is a Linux path.
//  - Each component is matched against the disk: an exact match first, else
//    the first entry in directory order that differs only in ASCII case. A
//    component that matches nothing is kept as written (a file about to be
//    created), and so is everything after it.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/status.h"

namespace platform::fs {

Result<std::string> resolve(std::string_view path_text);
// The same for a directory, where an empty text is the root of the current
// drive, as a DOS concatenation ("" + "\\" + name) makes it.
Result<std::string> resolve_directory(std::string_view dir_text);

// The path text of `name` inside the directory `dir_text`, joined with a
// backslash when the directory is written the DOS way ("C:\\BBS"), else with
// a slash. An empty directory text is the root of the current drive ("\NAME").
// The name must be a plain file name: one holding a separator, a drive colon or ".." could leave
// the directory and is refused with "access denied".
Result<std::string> join(std::string_view dir_text, std::string_view name);

// Forgets the remembered directory listings; for tests that change a
// directory behind the system's back within one clock tick.
void forget_directory_listings();

// Which file system holds the file or directory at this host path (its
// device number), to sync each file system a job wrote once.
Result<std::uint64_t> file_system_of(const std::string& host_path);

}  // namespace platform::fs
