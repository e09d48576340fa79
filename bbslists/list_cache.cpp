/*
 * Maps the file and description records into memory and finds one by number, giving a pointer into
 * the mapped bytes, or nullptr when the number is out of range.
 */
#include <span>

#include "bbslists/session.h"
#include "database/records.h"

namespace bbslists {

namespace {

namespace db = database;

const std::uint8_t* record_in(std::span<const std::uint8_t> bytes, std::int32_t r, std::size_t length) {
  // With 10 whole records, 1 to 9 are found; 0, 10 and a cut-off tail are not.
  if (r < 1 || static_cast<std::size_t>(r) >= bytes.size() / length) return nullptr;
  return bytes.data() + static_cast<std::size_t>(r) * length;
}

}  // namespace

void ListCache::fill(db::RecordFiles& rf) {
  clear();
  files = storage::map_records(rf.files);
  descs = storage::map_records(rf.descs);
  filled = true;
}

const std::uint8_t* ListCache::file(std::int32_t r) const {
  return record_in(files.bytes(), r, db::FILEDATATYPE::kRecordLength);
}

const std::uint8_t* ListCache::desc(std::int32_t d) const {
  return record_in(descs.bytes(), d, db::DESCDATATYPE::kRecordLength);
}

// Record 0 is counted too, so valid numbers lie below this result.
std::int32_t ListCache::desc_records() const {
  return static_cast<std::int32_t>(descs.bytes().size() / db::DESCDATATYPE::kRecordLength);
}

}  // namespace bbslists
