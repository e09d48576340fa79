// libFuzzer target: what the backup drive takes from mtools' output. Stand-
// ins for mlabel and mdir, first in PATH, print the input and end with the
// exit status it names; the label, the blank test and the free space are
// read from that. A label is empty or 11 characters without a line end; the
// free space is never below 0.
//
// Input: byte 0 bit 0 gives the programs' exit status; the rest is what
// they print.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/floppy/backup_drive.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/temp_dir.h"

namespace {

namespace stdfs = std::filesystem;

// The stand-ins print `out` and exit with the status in `status`.
struct StandIns {
  std::string bin = fuzz::scratch_dir() + "/bin";
  testing_support::ScopedEnv path{"PATH", bin + ":" + std::getenv("PATH")};
  StandIns() {
    stdfs::create_directories(bin);
    const std::string script = "#!/bin/sh\nd=" + bin + "\ncat \"$d/out\"\nread s <\"$d/status\"\nexit \"$s\"\n";
    for (const char* name : {"mlabel", "mdir"}) {
      fuzz::put_file(bin + "/" + name, script);
      stdfs::permissions(bin + "/" + name, stdfs::perms::owner_all);
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  fuzz::throw_on_errors();
  static StandIns stand_ins;
  fuzz::put_file(stand_ins.bin + "/status", (data[0] & 1) != 0 ? "1\n" : "0\n");
  fuzz::put_file(stand_ins.bin + "/out", std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  platform::floppy::MtoolsDrive drive;
  const std::string label = drive.read_label('A');
  fuzz::check(label.empty() || (label.size() == 11 && label.find_first_of("\r\n") == std::string::npos),
              "a label that is not 11 characters");
  (void)drive.is_blank('A');
  fuzz::check(drive.free_bytes('A') >= 0, "free space below 0");
  return 0;
}
