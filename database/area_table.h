#pragma once
// The in-memory area table: record numbers and keys of the areas in area-key
// order, split into download and cross-reference areas. A program owns one
// as a value; nothing here is global.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "storage/data_file.h"

namespace database {

inline constexpr int kMaxAreaEntries = 201;  // entries 0..200

using LGINTARRAY200 = std::array<std::int32_t, kMaxAreaEntries>;
using STR2ARRAY = std::array<std::string, kMaxAreaEntries>;

struct AreaTable {
  // Counts hold the index of the last entry in use, -1 for an empty list.
  LGINTARRAY200 AREAARRAY{};  // download areas' records in KAVOArea.DAT
  STR2ARRAY KEY2AREAARRAY;
  std::int32_t DIRCOUNT = -1;
  LGINTARRAY200 XREFAREAARRAY{};  // cross-reference areas' records
  STR2ARRAY KEY2XREFAREAARRAY;
  std::int32_t XREFAREACOUNT = -1;
  LGINTARRAY200 ALLAREAARRAY{};  // every loaded area, both kinds
  std::int32_t ALLAREACOUNT = -1;
  std::int32_t INDEXKEY = -1;  // the area being loaded; afterwards the last
  std::uint8_t THEPARAMAREACNT = 0;  // selected keys, 0 = all areas
  STR2ARRAY PARM;                    // the selection, entries 1..THEPARAMAREACNT

  // Adds a key to the selection (the doors' command line); false when full.
  bool select(std::string_view key);
};

// How each program loads the table.
struct AreaLoad {
  bool fill_all = true;        // ALLAREAARRAY
  bool fill_xref = true;       // the cross-reference lists
  bool use_selection = false;  // only the areas of PARM
  bool level_filter = false;   // download and cross-reference lists only up to `caller_level`
  std::int32_t caller_level = 0;
  bool open_area_file = false;  // opens and closes KAVOArea.DAT itself
  bool announce = false;        // a console line per download area: record, two blanks, key
  storage::Access access = storage::Access::read_write;  // of KAVOArea.IDX (and KAVOArea.DAT when opened here)

  static AreaLoad every_area() { return {}; }  // KAVOBAT
  static AreaLoad doors(std::int32_t level) {
    return {true, true, true, true, level, false, false, storage::Access::read_only};
  }
  static AreaLoad every_area_reading() {  // KAVOSRCH
    AreaLoad how;
    how.access = storage::Access::read_only;
    return how;
  }
  static AreaLoad loaders() { return {false, false, false, false, 0, true, false}; }  // UPLDNAME, DLCOUNTR
  static AreaLoad verifier() { return {false, true, false, false, 0, false, true}; }  // DbAudit
};

// Fills the table from KAVOArea.IDX, walking it once in key order and reading
// each area record from `area_file` (opened here when the variant says so).
// A list stops taking entries when its 201 are in use.
void LOADDIRLIST(AreaTable& table, storage::DATAFILE& area_file, std::string_view program_dir,
                 const AreaLoad& how = AreaLoad::every_area());

}  // namespace database
