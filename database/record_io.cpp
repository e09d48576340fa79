#include "database/record_io.h"

#include "storage/coding.h"

namespace database {

std::vector<bool> free_records(storage::DATAFILE& f) {
  std::vector<bool> is_free(static_cast<std::size_t>(f.NUMREC > 0 ? f.NUMREC : 0), false);
  std::vector<std::uint8_t> buf(f.ITEMSIZE);
  std::int32_t r = f.FIRSTFREE;
  // A chain longer than the file loops; stop there rather than forever.
  for (std::int32_t steps = 0; r > 0 && r < f.NUMREC && steps < f.NUMREC; ++steps) {
    if (is_free[static_cast<std::size_t>(r)]) break;
    is_free[static_cast<std::size_t>(r)] = true;
    storage::GETREC(f, r, buf.data());
    r = storage::coding::get_i32(buf.data());
  }
  return is_free;
}

}  // namespace database
