#pragma once
// What this process may do with a host path, as the operating system's
// permission check (access(2)) answers it: the configuration check asks it
// of every directory and program the configuration names before a night's
// work finds out the hard way.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The host path of the program `name` as a shell would run it: a name with
// a "/" as it stands, any other looked up in the directories of PATH.
// nullopt when no executable file is found.
std::optional<std::string> find_program(std::string_view name);

// True when this process may create and remove entries in the directory at
// `host_path` (write and search permission, on a file system mounted for
// writing).
bool directory_writable(const std::string& host_path);

}  // namespace platform
