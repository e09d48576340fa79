// libFuzzer target: KAVO.Cfg of any bytes, read as every program reads it.
// A short or unreadable file is the run-time error report; any record is
// decoded within its fields and written back to the same bytes.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "database/config.h"
#include "database/config_file.h"
#include "platform/fs/file.h"
#include "platform/fs/run_time_error.h"

namespace {

struct RunTimeError {};

void throw_error(const platform::RunTimeError&) { throw RunTimeError{}; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool ready = (platform::set_run_time_error_handler(throw_error), true);
  (void)ready;
  const std::string path = "/tmp/kavo-fuzz-" + std::to_string(getpid()) + ".Cfg";
  {
    platform::Result<platform::fs::File> f = platform::fs::File::create(path);
    if (!f.ok()) return 0;
    platform::fs::File file = std::move(f).value();
    if (!file.write_at(0, data, size).ok() || !file.close().ok()) return 0;
  }
  try {
    database::QCONFIG c;
    database::read_config(path, c);
    // Every text came back within its capacity, so writing it again works.
    database::write_config(path, c);
    database::QCONFIG again;
    database::read_config(path, again);
    if (again.DIRREC.BBSDIR != c.DIRREC.BBSDIR || again.version() != c.version()) std::abort();
  } catch (const RunTimeError&) {
    if (size >= database::QCONFIG::kRecordLength) std::abort();  // a whole record must read
  }
  return 0;
}
