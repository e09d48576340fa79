#pragma once
// Reads and writes the storage layer has done, for benchmarks.

#include <cstdint>

namespace storage {

struct IoCounters {
  std::uint64_t record_reads = 0;
  std::uint64_t record_writes = 0;
  std::uint64_t page_reads = 0;
  std::uint64_t page_writes = 0;
};
IoCounters& io_counters();

}  // namespace storage
