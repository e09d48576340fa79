// libFuzzer target: an index file image of any bytes, opened, walked to the
// end, then changed. Every run must either work or end in the fatal report;
// the sanitizers watch for reads and writes outside the buffers.
//
// Input: byte 0 chooses the key length (1..12) and the duplicate flag, the
// rest is the file image.

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/fs/file.h"
#include "storage/fatal_report.h"
#include "storage/index_file.h"
#include "storage/result.h"

namespace {

struct Fatal {};

void throw_fatal(const storage::FatalError&) { throw Fatal{}; }

std::string scratch_file() {
  static const std::string path = "/tmp/kavo-fuzz-" + std::to_string(getpid()) + ".IDX";
  return path;
}

bool write_image(const std::string& path, const std::uint8_t* data, std::size_t size) {
  platform::Result<platform::fs::File> f = platform::fs::File::create(path);
  if (!f.ok()) return false;
  platform::fs::File file = std::move(f).value();
  return file.write_at(0, data, size).ok() && file.close().ok();
}

void exercise(const std::string& path, int key_length, bool duplicates, const std::uint8_t* data, std::size_t size) {
  storage::INDEXFILE ix;
  storage::OPENINDEX(ix, path, key_length, duplicates);
  if (!storage::OK) return;
  std::int32_t r = 0;
  std::string key;
  // A damaged tree may lead a walk round a loop: stop well before for ever.
  for (int steps = 0; steps < 100000; ++steps) {
    storage::NEXTKEY(ix, r, key);
    if (!storage::OK) break;
  }
  // Changes with keys taken from the input itself.
  for (std::size_t i = 0; i + 3 < size && i < 64 * 4; i += 4) {
    std::string k(reinterpret_cast<const char*>(data + i), std::min<std::size_t>(1 + data[i] % 12, size - i));
    std::int32_t ref = 1 + data[i + 1];
    switch (data[i + 2] % 4) {
      case 0: storage::ADDKEY(ix, ref, k); break;
      case 1: storage::DELETEKEY(ix, ref, k); break;
      case 2: storage::SEARCHKEY(ix, ref, k); break;
      default: storage::FINDKEY(ix, ref, k); break;
    }
  }
  storage::CLOSEINDEX(ix);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static bool ready = (storage::set_fatal_handler(throw_fatal), true);
  (void)ready;
  const int key_length = 1 + data[0] % 12;
  const bool duplicates = (data[0] & 0x80) != 0;
  const std::string path = scratch_file();
  if (!write_image(path, data + 1, size - 1)) return 0;
  storage::OK = true;
  storage::TASTATUS = 0;
  try {
    exercise(path, key_length, duplicates, data + 1, size - 1);
  } catch (const Fatal&) {
    // The fatal report: a damaged file is refused, which is the point.
  }
  return 0;
}
