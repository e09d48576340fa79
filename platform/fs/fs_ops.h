#pragma once
// The DOS file services that work on names rather than open files.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/status.h"

namespace platform::fs {

// True when a directory search for the name (wildcards allowed) finds an
// ordinary file (not a directory, not hidden), relative to the current
// directory or absolute.
bool file_exists(std::string_view path_text);

// Renames a file or directory; fails with "access denied" when the new name
// exists already (a change of case only is no change at all).
Status rename_file(std::string_view from_text, std::string_view to_text);
Status remove_file(std::string_view path_text);
// Makes the directory's entries current on disk (an fsync of the
// directory itself): the files created, renamed and removed in it survive a
// power cut, which on a strict POSIX file system nothing in a directory
// does before its directory is synced. An empty text is the root.
Status sync_directory(std::string_view path_text);
// The same for the directory that holds the file at this host path
// (File::host_path, or a name made beside one), the file itself there or
// gone: it touches no state of the process, so any thread may call it.
Status sync_directory_holding(const std::string& host_path);
// Makes everything written to the file system that holds the path current
// on disk, data and directories of every file (a syncfs): one wait for all
// the files a run wrote, where a sync of each would wait for each in turn.
// An empty text is the root.
Status sync_file_system(std::string_view path_text);
// Removes the file at exactly this host path (File::host_path, a name made
// beside a resolved one), without looking for its spelling: it touches no
// state of the process, so any thread may call it.
Status remove_at(const std::string& host_path);
// Puts `from_text` in place of `to_text` in one step (the old file, if any,
// is replaced; its spelling on disk is kept), so that a reader sees either
// the old file or the new one, never a part of either.
Status replace_file(std::string_view from_text, std::string_view to_text);
// Exchanges the names of two files in one step, each name keeping its
// spelling on disk: a reader of either name sees one whole file or the
// other. Fails with nothing changed where one of them is missing (ENOENT)
// or the file system cannot exchange names (EINVAL, ENOTSUP and the like).
// A list put in place this way keeps the old list without a copy, and a
// file system that writes a new file out when it replaces one (ext4) has
// nothing to write: no name is replaced.
Status exchange_files(std::string_view a_text, std::string_view b_text);
// True when the path names a directory whose entries can be listed; an
// empty text is the root, as a DOS concatenation makes it.
bool directory_readable(std::string_view path_text);
// True when both texts resolve to one file or directory (device and inode),
// however each is spelled.
bool same_place(std::string_view a_text, std::string_view b_text);
Status make_dir(std::string_view path_text);
Status remove_dir(std::string_view path_text);
Status change_dir(std::string_view path_text);
Result<std::string> current_dir();

// Free bytes of the file system that holds the path (its nearest existing
// ancestor when the path itself does not exist yet).
Result<std::int64_t> free_space(std::string_view path_text);

// The file's modification time as a packed DOS stamp (kInvalidStamp when DOS
// cannot express it), and setting it from one.
Result<std::uint32_t> get_stamp(std::string_view path_text);
Status set_stamp(std::string_view path_text, std::uint32_t stamp);

Status set_read_only(std::string_view path_text, bool read_only);

}  // namespace platform::fs
