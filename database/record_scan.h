#pragma once
// A pass over a record file in ascending record order, read a run of
// records at a time instead of one read per record. For a routine that goes
// through a whole file once (a rebuild): the records are decoded from the
// run as asked for, so memory stays at one run whatever the file's size.
//
// REQUIRES: records are asked for in ascending order, each below the file's
// FILELEN as it was when the scan began; a record the routine writes back
// meanwhile is not read again (the run holds its bytes from before).

#include <algorithm>
#include <cstdint>
#include <vector>

#include "database/records.h"
#include "storage/data_file.h"

namespace database {

template <class Record>
class RecordScan {
 public:
  explicit RecordScan(storage::DATAFILE& f, std::int32_t run = 4096) : f_(f), run_(run) {}

  // Decodes record r into `out`.
  void get(std::int32_t r, Record& out) {
    if (r < first_ || r >= first_ + count_) fill(r);
    decode(bytes_.data() + static_cast<std::size_t>(r - first_) * Record::kRecordLength, out);
  }

 private:
  void fill(std::int32_t r) {
    // A record beyond the file is not clipped away: read_records reports it
    // as GETREC would.
    count_ = std::max<std::int32_t>(1, std::min(run_, storage::FILELEN(f_) - r));
    bytes_.resize(static_cast<std::size_t>(count_) * Record::kRecordLength);
    storage::read_records(f_, r, count_, bytes_.data());
    first_ = r;
  }

  storage::DATAFILE& f_;
  std::int32_t run_;
  std::int32_t first_ = 0;
  std::int32_t count_ = 0;
  std::vector<std::uint8_t> bytes_;
};

}  // namespace database
