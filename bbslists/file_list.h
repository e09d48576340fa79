#pragma once
// LOADAREAFILES: the files of one area in name order, as record numbers,
// with a copy of the area record for the list writers. The list holds every
// file of the area's index (the 1501 entries of the old machine were a
// memory limit; no list loses a file).

#include <cstdint>
#include <string_view>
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

// Where LOADAREAFILES finds the area (the letters of the old calls in the
// comments).
enum class AreaKind {
  download,   // "FI": download area `position` of the area table
  reference,  // "RF": reference area `position`
  special,    // "SP": entry `position` of `special` (without it, as download)
};

// An area whose index does not exist gives an empty list. Nothing happens
// when the table holds no download area at all.
void LOADAREAFILES(Session& s, AreaKind kind, std::int32_t position, FileList& list,
                   const SpecialAreaList* special = nullptr);

// A listed file as the list writers see it: the fields they write, read in
// place from its record's bytes (the run's cache, or the record as just read
// from the disk), and its description lines walked where they lie.
class ListedFile {
 public:
  ListedFile(Session& s, const std::uint8_t* record) : s_(s), f_{record} {}

  std::string_view FILENAM() const { return f_.FILENAM(); }
  std::string_view SIZE() const { return f_.SIZE(); }
  char ONLINE() const { return f_.ONLINE(); }
  std::string_view UPLOADEDBY() const { return f_.UPLOADEDBY(); }

  // Calls `line` with each description line in chain order, and with true
  // for the first. A link out of KAVODesc.DAT, or a chain longer than the
  // file (one that loops), ends it, as a chain walked on disk ends; a file
  // whose chain gives no line has one empty line.
  template <class Line>
  void each_description_line(Line line) const;

 private:
  Session& s_;
  database::FileRecordView f_;
};

// Calls `each` with every listed file that is on line, then with every one
// that is off line ("Y" then "N", each in name order); other records are not
// listed. With the session's cache set, the record files are read whole at
// the first list of the run and every list is made from those bytes.
template <class Each>
void for_each_listed(Session& s, const FileList& list, Each each);

}  // namespace bbslists

#include "bbslists/file_list_inl.h"
