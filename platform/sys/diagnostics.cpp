#include "platform/sys/diagnostics.h"

#include <unistd.h>

#include <cstdint>

namespace platform {

std::string process_diagnostics() {
  // The offset of a local within its 64 KB stack segment, as a DOS program
  // would show its stack pointer; then the free memory in bytes.
  volatile char probe = 0;
  const auto offset = reinterpret_cast<std::uintptr_t>(&probe) & 0xFFFFu;
  const long pages = sysconf(_SC_AVPHYS_PAGES), page = sysconf(_SC_PAGESIZE);
  const long long free_bytes = pages > 0 && page > 0 ? static_cast<long long>(pages) * page : 0;
  return std::to_string(offset) + "/" + std::to_string(free_bytes);
}

}  // namespace platform
