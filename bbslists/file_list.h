#pragma once
// LOADAREAFILES: the files of one area in name order, as record numbers,
// with a copy of the area record for the list writers. The list holds every
// file of the area's index (the 1501 entries of the old machine were a
// memory limit; no list loses a file).

#include <cstdint>
#include <vector>

#include "bbslists/session.h"
#include "database/records.h"

namespace bbslists {

// The areas named by -S, in the order given (at most 201).
struct SpecialAreaList {
  std::vector<std::int32_t> records;
};
inline constexpr std::size_t kSpecialAreas = 201;

struct FileList {
  database::AREADATATYPE area;       // the loaded area
  std::vector<std::int32_t> records;  // in key order of its KAVOFL<key>.IDX
  std::int32_t count() const { return static_cast<std::int32_t>(records.size()) - 1; }  // -1 when empty
};

// Kind "FI": download area `position` of the area table; "RF": reference
// area `position`; "SP": entry `position` of `special`. An area whose index
// does not exist gives an empty list. Nothing happens when the table holds
// no download area at all.
void LOADAREAFILES(Session& s, std::string_view kind, std::int32_t position, FileList& list,
                   const SpecialAreaList* special = nullptr);

// Calls `each` with the file record of every listed file that is on line,
// then of every one that is off line ("Y" then "N", each in name order);
// other records are not listed.
template <class Each>
void for_each_listed(Session& s, const FileList& list, Each each);

}  // namespace bbslists

#include "bbslists/file_list_inl.h"
