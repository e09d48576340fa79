#pragma once
// Typed record access over the storage layer: each record is encoded into
// or decoded from a buffer on the stack, one record per read or write.

#include <array>
#include <cstdint>
#include <vector>

#include "database/records.h"
#include "storage/data_file.h"

namespace database {

template <class Record>
void get_record(storage::DATAFILE& f, std::int32_t r, Record& out) {
  std::array<std::uint8_t, Record::kRecordLength> buf;
  storage::GETREC(f, r, buf.data());
  decode(buf.data(), out);
}

template <class Record>
void put_record(storage::DATAFILE& f, std::int32_t r, const Record& rec) {
  std::array<std::uint8_t, Record::kRecordLength> buf;
  encode(rec, buf.data());
  storage::PUTREC(f, r, buf.data());
}

// Returns the record number taken.
template <class Record>
std::int32_t add_record(storage::DATAFILE& f, const Record& rec) {
  std::array<std::uint8_t, Record::kRecordLength> buf;
  encode(rec, buf.data());
  std::int32_t r = 0;
  storage::ADDREC(f, r, buf.data());
  return r;
}

// The free chain of a record file as a set of flags, one per record, read
// from the header's FIRSTFREE on. A link outside the file ends the walk.
std::vector<bool> free_records(storage::DATAFILE& f);

}  // namespace database
