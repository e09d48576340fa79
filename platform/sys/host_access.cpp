#include "platform/sys/host_access.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/sys/environment.h"

namespace platform {
namespace {

bool executable_file(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::optional<std::string> find_program(std::string_view name) {
  if (name.empty()) return std::nullopt;
  if (name.find('/') != std::string_view::npos) {
    std::string path(name);
    return executable_file(path) ? std::optional<std::string>(path) : std::nullopt;
  }
  const std::string dirs = environment("PATH");
  std::size_t start = 0;
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    if (dir.empty()) dir = ".";  // an empty entry of PATH is the current directory
    std::string path = dir + "/" + std::string(name);
    if (executable_file(path)) return path;
    start = end + 1;
  }
  return std::nullopt;
}

bool directory_writable(const std::string& host_path) {
  struct stat st{};
  return ::stat(host_path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         ::access(host_path.c_str(), W_OK | X_OK) == 0;
}

}  // namespace platform
