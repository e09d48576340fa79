#pragma once
// What the benchmarks share: the names and area keys of their boards and a
// stopwatch.

#include <chrono>
#include <cstdio>
#include <string>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double seconds_since(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// A file name of eight characters, spread over the name space so that the
// name indexes fill as a real board's do.
inline std::string name_of(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "F%07X.ZIP", static_cast<unsigned>(i) * 2654435761u % 0xFFFFFFFu);
  return name;
}

// Area keys A0, A1, ... B0, ...
inline std::string area_key(int a) {
  return std::string{static_cast<char>('A' + a / 10), static_cast<char>('0' + a % 10)};
}

}  // namespace bench
