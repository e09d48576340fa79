#include <vector>

#include "bbslists/session.h"
#include "database/records.h"

namespace bbslists {

namespace {

namespace db = database;

template <class Record>
std::vector<Record> read_whole(storage::DATAFILE& f) {
  const std::int32_t n = storage::FILELEN(f) - 1;  // without the header
  std::vector<Record> out(static_cast<std::size_t>(n > 0 ? n : 0));
  if (n <= 0) return out;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(n) * Record::kRecordLength);
  storage::read_records(f, 1, n, bytes.data());
  for (std::size_t i = 0; i < out.size(); ++i) db::decode(bytes.data() + i * Record::kRecordLength, out[i]);
  return out;
}

}  // namespace

void ListCache::fill(db::RecordFiles& rf) {
  clear();
  const std::vector<db::FILEDATATYPE> all = read_whole<db::FILEDATATYPE>(rf.files);
  const std::vector<db::DESCDATATYPE> lines = read_whole<db::DESCDATATYPE>(rf.descs);
  const auto records = static_cast<std::int32_t>(lines.size()) + 1;  // FILELEN of KAVODesc.DAT
  files.reserve(all.size());
  descriptions.reserve(all.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    const db::FILEDATATYPE& f = all[i];
    if (f.ONLINE != 'Y' && f.ONLINE != 'N') continue;
    files.emplace(static_cast<std::int32_t>(i + 1), f);
    auto [it, fresh] = descriptions.try_emplace(f.DESCRECNUM);
    if (!fresh) continue;
    // The same bounds as a chain walked on disk: a link out of the file or a
    // chain longer than the file ends it.
    std::int32_t steps = 0;
    for (std::int32_t d = f.DESCRECNUM; d > 0 && d < records && steps < records; ++steps) {
      const db::DESCDATATYPE& line = lines[static_cast<std::size_t>(d - 1)];
      it->second.push_back(line.DESCR);
      d = line.NEXTDESCRECNUM;
    }
  }
  filled = true;
}

}  // namespace bbslists
