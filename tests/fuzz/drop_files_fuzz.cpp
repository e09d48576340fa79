// libFuzzer target: what a door reads from the BBS before the caller sees
// anything: QuickCfg.DAT or Config.RA, then ExitInfo.BBS of every size a
// release writes (and others) with MODEM.RA, or a plain drop file
// (DORINFO1.DEF, DOOR.SYS, DOOR32.SYS). A short
// configuration is the run-time error report; anything else must leave the
// caller's fields within the sizes the door's screens and searches use, and
// a door on a port it cannot open must run locally.
//
// Input: byte 0 chooses the files:
//   bits 0-1  0 a plain drop file; 1 ExitInfo.BBS with QuickCfg.DAT; 2 with
//             Config.RA; 3 with neither
//   bits 2-3  ExitInfo.BBS: 0 as given; 1 at least the QuickBBS record
//             (644); 2 the RemoteAccess 1.x one (1493); 3 the 2.x one (2363).
//             The plain drop file: 1 DOOR.SYS, 2 DOOR32.SYS, else DORINFO1.DEF
//   bit 4     the configuration as given (else filled or cut to its record)
//   bit 5     MODEM.RA present
//   bits 6-7  the clock's hour, in steps of 6 (the time used since logon)
// The rest is three parts (fuzz_support.h): the drop file, the
// configuration, MODEM.RA.

#include <cstdint>
#include <string>

#include "database/bbs_config.h"
#include "doors/door.h"
#include "platform/clock/clock_object.h"
#include "platform/line/local_screen.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

namespace db = database;

std::string sized(std::string_view bytes, std::size_t size) {
  std::string s(bytes.substr(0, std::min(size, bytes.size())));
  s.resize(size, '\0');
  return s;
}

void check_caller(const doors::DoorVars& v, bool dorinfo) {
  using fuzz::check;
  check(v.FIRSTNAME.size() <= 20 && v.LASTNAME.size() <= 30, "a name beyond its field");
  check(v.USERNAME.size() <= (dorinfo ? 51u : 35u), "the caller's name beyond its field");
  check(v.THECITY.size() <= (dorinfo ? 40u : 25u), "the city beyond its field");
  check(v.LASTDATEON.size() <= 8, "the last call beyond 8 characters");
  check(v.BBSSYSNAME.size() <= 40, "the system name beyond its field");
  check(v.LOCAL || (v.THEPORT >= 1 && v.THEPORT <= 4) || (v.LINE == doors::LineKind::telnet && v.SOCKET >= 0),
        "a line door on a port it cannot open");
  check(v.TLEFT == v.TLIMIT && v.TLIMIT >= 0, "a time limit below 0");
  if (!dorinfo) check(v.TLIMIT >= 1, "a caller from an exit record with no minute");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  fuzz::throw_on_errors();
  const std::uint8_t how = data[0];
  const auto in = fuzz::parts(data + 1, size - 1, 3);
  const std::string dir = fuzz::scratch_dir() + "/";
  for (const char* name : {"Dorinfo1.def", "DOOR.SYS", "DOOR32.SYS", "ExitInfo.BBS", "QuickCfg.DAT", "Config.RA",
                           "MODEM.RA"}) {
    fuzz::remove_file(dir + name);
  }
  const int kind = how & 3;
  const bool dorinfo = kind == 0;
  const int plain = (how >> 2) & 3;
  const char* plain_name = plain == 1 ? "DOOR.SYS" : plain == 2 ? "DOOR32.SYS" : "Dorinfo1.def";
  if (dorinfo) {
    fuzz::put_file(dir + plain_name, in[0]);
  } else {
    constexpr std::size_t kSizes[] = {0, 644, 1493, 2363};
    const std::size_t exit_size = kSizes[(how >> 2) & 3];
    std::string exit_info(in[0]);
    if (exit_size == 644 && exit_info.size() < 644) exit_info.resize(644, '\0');
    if (exit_size > 644) exit_info = sized(in[0], exit_size);
    fuzz::put_file(dir + "ExitInfo.BBS", exit_info);
    if (kind != 3) {
      const std::size_t length = kind == 1 ? db::kQuickCfgLength : db::kConfigRaLength;
      fuzz::put_file(dir + (kind == 1 ? "QuickCfg.DAT" : "Config.RA"),
                     (how & 0x10) != 0 ? std::string(in[1]) : sized(in[1], length));
    }
  }
  if ((how & 0x20) != 0) fuzz::put_file(dir + "MODEM.RA", in[2]);

  platform::FakeClock clock{{1994, 3, 31, 4, 6 * (how >> 6), 10, 0, 0}};
  platform::line::MemoryScreen screen(false);
  doors::Door door{clock, screen};
  door.DOORINIT();
  door.set_sysdir(dir);
  try {
    if (dorinfo && plain == 1) {
      door.READDOORSYS(dir + plain_name);
    } else if (dorinfo && plain == 2) {
      door.READDOOR32(dir + plain_name);
    } else if (dorinfo) {
      door.READDORINFO();
    } else {
      door.READBBSCONFIG();
      door.READEXITINFO();
    }
  } catch (const fuzz::RunTimeError&) {
    // A configuration shorter than its record: the report, which is right.
    fuzz::check(!dorinfo && (how & 0x10) != 0, "the run-time error report on a whole file");
    return 0;
  }
  check_caller(door.v, dorinfo);
  return 0;
}
