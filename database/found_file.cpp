#include "database/found_file.h"

#include "database/dateunit.h"
#include "platform/clock/clock.h"
#include "platform/fs/dos_stamp.h"
#include "platform/fs/fs_ops.h"

namespace database {

std::string size_text(std::int64_t bytes) { return std::to_string(bytes).substr(0, 7); }

std::uint16_t date_of_found_file(const platform::fs::DirEntry& found) {
  namespace fs = platform::fs;
  fs::StampFields s = fs::unpack_stamp(found.stamp);
  std::uint8_t err = 0;
  const auto y = static_cast<std::uint16_t>(s.year), m = static_cast<std::uint16_t>(s.month),
             d = static_cast<std::uint16_t>(s.day);
  if (VALIDDATE(y, m, d, err)) return PACKEDDATE(y, m, d);
  platform::LocalDateTime t = platform::now();
  // The record holds today's date whatever happens here; a stamp that
  // cannot be set only leaves the file looking older than its record.
  (void)fs::set_stamp(found.host_path, fs::pack_stamp({t.year, t.month, t.day, t.hour, t.minute, t.second}));
  return today_packed();
}

}  // namespace database
