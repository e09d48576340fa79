#pragma once
// The fixed parameters and error codes of the record-file and index kit, and
// the one way the manager's build of it differs.

#include <cstdint>

namespace storage {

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

}  // namespace storage
