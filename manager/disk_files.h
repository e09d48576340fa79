#pragma once
// The disk side of the file operations: deleting a file, setting its
// stamp, and moving a copy into another directory so that the source goes
// only once the copy is known good.

#include <string>
#include <string_view>

namespace manager {

// True when the file was deleted. Otherwise `error_text` holds "Cannot find "
// + path (it does not open) or path + " Delete failed".
bool DELETEDISKFILE(std::string_view path, std::string& error_text);

struct StampTime {
  int year, month, day, hour = 0, minute = 0, second = 0;
};

// Sets the file's stamp; true (the flag) when the file cannot be opened. A
// year DOS cannot hold gives the nearest stamp it can (1 January 1980
// 00:00:00, 31 December 2107 23:59:58).
bool SETFILESTAMP(std::string_view path, const StampTime& t);

// The file's stamp, when it has one DOS can hold.
bool read_file_stamp(std::string_view path, StampTime& t);

// Copies `source` to the new file `copy`: written, flushed to the disk and
// its size checked. False (and no copy left) when any step fails.
bool copy_verified(std::string_view source, const std::string& copy);

}  // namespace manager
