#pragma once
// The kit's result globals and fixed parameters.

#include <cstdint>

namespace storage {

// Result of the last operation; TASTATUS holds the code of the last error:
// a DOS I/O result (2, 3, 4, 5, 103 ...) or one of the codes below.
extern bool OK;
extern std::uint16_t TASTATUS;

inline constexpr int PAGESIZE = 76;       // items per index page, at most
inline constexpr int ORDER = 38;          // least items in a page other than the root
inline constexpr int PAGESTACKSIZE = 10;  // index pages held in memory
inline constexpr int MAXHEIGHT = 4;       // levels a search path holds by design
inline constexpr int MAXKEYLEN = 12;
inline constexpr int MAXDATARECSIZE = 93;
inline constexpr int MINDATARECSIZE = 14;
inline constexpr int FILEHEADERSIZE = 14;
inline constexpr int ITEMOVERHEAD = 9;
inline constexpr int PAGEOVERHEAD = 5;
inline constexpr bool NODUPLICATES = false;
inline constexpr bool DUPLICATES = true;

inline constexpr std::uint16_t READ_FAILED = 100;
inline constexpr std::uint16_t WRITE_FAILED = 101;
inline constexpr std::uint16_t FILE_NOT_OPEN = 103;
inline constexpr std::uint16_t RECTOOLARGE = 1000;
inline constexpr std::uint16_t RECTOOSMALL = 1001;
inline constexpr std::uint16_t KEYTOOLARGE = 1002;
inline constexpr std::uint16_t RECSIZEMISMATCH = 1003;
inline constexpr std::uint16_t KEYSIZEMISMATCH = 1004;
inline constexpr std::uint16_t MEMOVERFLOW = 1005;

// Record length of an index of key length l: 76 packed items and the page head.
constexpr int index_record_length(int key_length) {
  return PAGESIZE * (key_length + ITEMOVERHEAD) + PAGEOVERHEAD;
}

// The manager differs in its fatal report and abandons a free chain whose
// head lies above 200000; it sets this once at start-up.
void set_manager_program(bool manager);
bool is_manager_program();

// Reads and writes the layer has done, for benchmarks.
struct IoCounters {
  std::uint64_t record_reads = 0;
  std::uint64_t record_writes = 0;
  std::uint64_t page_reads = 0;
  std::uint64_t page_writes = 0;
};
IoCounters& io_counters();

}  // namespace storage
