#pragma once
// The disk side of the file operations: deleting a file, setting its
// stamp, and putting a copy in another directory, so that the source can go
// once the copy is known good.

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

// Puts a copy of `source` at `target` by way of the hidden copy `hidden`
// beside it (platform/fs/put_in_place.h: copied, made current on disk, its
// size checked, renamed without replacing), with the source's stamp when
// `keep_stamp` and DOS can hold it. False (and no copy left) when any step
// fails; a file at the target stays.
bool copy_into_place(std::string_view source, const std::string& hidden, const std::string& target,
                     bool keep_stamp);

}  // namespace manager
