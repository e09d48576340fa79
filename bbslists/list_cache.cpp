#include <vector>

#include "bbslists/session.h"
#include "database/records.h"

namespace bbslists {

namespace {

namespace db = database;

// The whole file, header included, in one read.
std::vector<std::uint8_t> read_whole(storage::DATAFILE& f) {
  const std::int32_t n = storage::FILELEN(f);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(n > 0 ? n : 0) * f.ITEMSIZE);
  storage::read_records(f, 0, n, bytes.data());
  return bytes;
}

const std::uint8_t* record_in(const std::vector<std::uint8_t>& bytes, std::int32_t r, std::size_t length) {
  if (r < 1 || static_cast<std::size_t>(r) >= bytes.size() / length) return nullptr;
  return bytes.data() + static_cast<std::size_t>(r) * length;
}

}  // namespace

void ListCache::fill(db::RecordFiles& rf) {
  clear();
  files = read_whole(rf.files);
  descs = read_whole(rf.descs);
  filled = true;
}

const std::uint8_t* ListCache::file(std::int32_t r) const {
  return record_in(files, r, db::FILEDATATYPE::kRecordLength);
}

const std::uint8_t* ListCache::desc(std::int32_t d) const {
  return record_in(descs, d, db::DESCDATATYPE::kRecordLength);
}

std::int32_t ListCache::desc_records() const {
  return static_cast<std::int32_t>(descs.size() / db::DESCDATATYPE::kRecordLength);
}

}  // namespace bbslists
