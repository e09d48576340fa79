// What the door takes from the BBS's configuration and drop files, and what
// it does without them.

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "database/dateunit.h"
#include "doors/door.h"
#include "storage/coding.h"
#include "tests/support/pty.h"
#include "tests/support/temp_dir.h"

namespace doors {
namespace {

namespace c = storage::coding;
using testing_support::TempDir;
using testing_support::write_file;

// Byte offsets, from the start of an exit record, of the fields whose place depends on the BBS
// that wrote it. The speed, name and city lie at the same offsets in every layout used here, so
// exit_record writes those at fixed positions.
struct ExitFields {
  std::size_t size, last_date, attribute, security, time_limit, login_sec;
};
// kRa1 and kQbbs agree in every offset and differ in length alone, 1493 against 644 bytes. A wrong
// pairing of BBS and record therefore shows up through the size check, not through garbled fields.
constexpr ExitFields kRa1{1493, 351, 360, 373, 435, 437}, kRa2{2363, 666, 675, 691, 1293, 1295},
    kQbbs{644, 351, 360, 373, 435, 437};

// A length byte followed by the characters, with no padding. The length must fit in that one byte,
// so the text may have at most 255 characters.
std::string pascal_text(std::string_view t) { return std::string(1, static_cast<char>(t.size())) + std::string(t); }

// An exit record of a caller at 2400 baud, logged on at 09:50 with 30 minutes.
std::string exit_record(const ExitFields& f, std::uint16_t level, bool ansi, std::size_t size = 0) {
  // A size of 0 stands for the layout's own length; another value makes a record that is too long
  // or too short. It must still reach past the four bytes at login_sec, since the writes through p
  // below are not bounds-checked.
  std::string r(size ? size : f.size, '\0');
  auto* p = reinterpret_cast<std::uint8_t*>(r.data());
  c::put_u16(p, 2400);
  // The count replaced equals the length byte plus the text, here 1 + 10 = 11. With unequal
  // lengths every later field would shift, and a growing string could move its buffer and leave p
  // dangling.
  r.replace(241, 11, pascal_text("JOHN SMITH"));
  r.replace(277, 8, pascal_text("Seattle"));
  r.replace(f.last_date, 9, pascal_text("03-29-94"));
  // The value 8 is the attribute bit that the tests expect to come back as GRAPHICS.
  p[f.attribute] = ansi ? 8 : 0;
  c::put_u16(p + f.security, level);
  c::put_u16(p + f.time_limit, 30);
  // Seconds since midnight: 9 * 3600 + 50 * 60 = 35400. The fixture's clock stands at 36000, so
  // 600 seconds or 10 minutes are used and 20 of the 30 remain.
  c::put_i32(p + f.login_sec, 9 * 3600 + 50 * 60);
  return r;
}

// Each test gets its own temporary directory, a clock that starts at 10:00 and a door that looks
// for its files in that directory. Members are initialized in the order of their declaration, so
// clock and screen must stay above door, which is constructed from them.
class DropFiles : public ::testing::Test {
 protected:
  // DOORINIT comes before set_sysdir. Tests that start the door afresh and then read files repeat
  // both calls in this order.
  DropFiles() {
    door.DOORINIT();
    door.set_sysdir(dir.path());
  }
  // Writes a configuration that is zero except for the port byte at offset 2. The QuickBBS
  // counterpart below has another length and keeps its port at offset 3.
  void config_ra(std::uint8_t port) {
    std::string cfg(3186, '\0');
    cfg[2] = static_cast<char>(port);
    write_file(dir / "Config.RA", cfg);
  }
  void config_qbbs(std::uint8_t port) {
    std::string cfg(2084, '\0');
    cfg[3] = static_cast<char>(port);
    write_file(dir / "QuickCfg.DAT", cfg);
  }
  // The configuration must be read first: it settles v.BBS, which decides the record sizes that
  // are accepted, and it supplies the port that the exit record does not carry.
  void start_exit_info() {
    door.READBBSCONFIG();
    door.READEXITINFO();
  }

  TempDir dir;
  platform::FakeClock clock{{1994, 3, 31, 4, 10, 0, 0, 0}};  // 10 minutes after the logon
  platform::line::MemoryScreen screen;
  Door door{clock, screen};
};

// The record's bytes handed in: each layout read at its own offsets, and a
// size the door does not know for its BBS read not at all.
TEST_F(DropFiles, EachExitRecordIsReadAtItsOwnOffsets) {
  // A size of 0 uses the layout's own length, and read is the result expected from
  // parse_exit_info. The rows show that RemoteAccess needs an exact length, as 1494 is refused,
  // while QuickBBS needs at least 644, as 700 passes and 643 does not.
  struct Case {
    const char* what;
    const ExitFields* layout;
    BbsKind bbs;
    std::size_t size;
    bool read;
  } cases[] = {{"RemoteAccess 1.x", &kRa1, BbsKind::RA, 0, true},
               {"RemoteAccess 2.x", &kRa2, BbsKind::RA, 0, true},
               {"QuickBBS", &kQbbs, BbsKind::QBBS, 0, true},
               {"QuickBBS, a later release's longer record", &kQbbs, BbsKind::QBBS, 700, true},
               {"RemoteAccess, a record of QuickBBS's size", &kQbbs, BbsKind::RA, 0, false},
               {"RemoteAccess 1.x, one byte more", &kRa1, BbsKind::RA, 1494, false},
               {"QuickBBS, one byte short", &kQbbs, BbsKind::QBBS, 643, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Starting afresh keeps a name or level read in an earlier row from satisfying the checks of
    // this one.
    door.DOORINIT();
    door.v.BBS = k.bbs;
    // Taken after BBS is set and before the parse, so the refused rows can be compared with the
    // state just before the call.
    const DoorVars before = door.v;
    // The port is handed in as the second argument, because the record itself holds none.
    EXPECT_EQ(door.parse_exit_info(exit_record(*k.layout, 50, true, k.size), 2), k.read);
    // A refused record must leave the door's variables as they were, so the size has to be judged
    // before a field is stored.
    if (!k.read) {
      EXPECT_EQ(door.v.USERNAME, before.USERNAME);
      EXPECT_EQ(door.v.USERLEVEL, before.USERLEVEL);
      EXPECT_EQ(door.v.THEPORT, before.THEPORT);
      continue;
    }
    EXPECT_EQ(door.v.USERNAME, "JOHN SMITH");
    EXPECT_EQ(door.v.FIRSTNAME, "JOHN");
    EXPECT_EQ(door.v.LASTNAME, "SMITH");
    EXPECT_EQ(door.v.THECITY, "Seattle");
    EXPECT_EQ(door.v.LASTDATEON, "03-29-94");
    EXPECT_TRUE(door.v.GRAPHICS);
    EXPECT_EQ(door.v.USERLEVEL, 50);
    EXPECT_EQ(door.v.THEBAUD, 2400);
    EXPECT_EQ(door.v.TLIMIT, 20);  // 30 minutes less the 10 since the logon
    EXPECT_EQ(door.v.TLEFT, 20);
    EXPECT_EQ(door.v.THEPORT, 2);
    EXPECT_FALSE(door.v.LOCAL);
  }
}

// The file read: each BBS's configuration says which layout, and the file
// of that layout is read.
TEST_F(DropFiles, TheExitFileIsReadForTheConfiguredBbs) {
  for (const bool qbbs : {false, true}) {
    SCOPED_TRACE(qbbs ? "QuickBBS" : "RemoteAccess");
    // Both files go, because the directory outlives a pass of the loop and the RemoteAccess
    // configuration would otherwise still lie beside the QuickBBS one.
    std::filesystem::remove(dir / "Config.RA");
    std::filesystem::remove(dir / "QuickCfg.DAT");
    if (qbbs) config_qbbs(2);
    else config_ra(2);
    write_file(dir / "ExitInfo.BBS", exit_record(qbbs ? kQbbs : kRa1, 50, true));
    start_exit_info();
    EXPECT_EQ(door.v.BBS, qbbs ? BbsKind::QBBS : BbsKind::RA);
    EXPECT_EQ(door.v.USERNAME, "JOHN SMITH");
    EXPECT_EQ(door.v.THEPORT, 2);
    EXPECT_FALSE(door.v.LOCAL);
  }
}

TEST_F(DropFiles, RemoteAccessTwoKeepsItsPortInModemRa) {
  // Port 2 here is the fallback. MODEM.RA says 3 and wins as long as it can be read.
  config_ra(2);
  write_file(dir / "ExitInfo.BBS", exit_record(kRa2, 50, false));
  // The explicit length keeps the two zero bytes. Built from the bare literal, the string would
  // end at the first zero and hold one byte.
  write_file(dir / "MODEM.RA", std::string("\x03\x00\x00", 3));
  start_exit_info();
  EXPECT_EQ(door.v.THEPORT, 3);
  write_file(dir / "MODEM.RA", "");  // too short to hold a port: as if absent
  start_exit_info();
  EXPECT_EQ(door.v.THEPORT, 2);
}

// The logon second is a longint that no BBS keeps in a day's range when the
// file is damaged: the minutes used are still those since that second, a
// day's worth at most, never a number wrapped round 32 bits.
TEST_F(DropFiles, ALogonSecondFarOutsideTheDayStillCountsTheMinutesUsed) {
  config_ra(2);
  std::string r = exit_record(kRa1, 50, false);
  auto* p = reinterpret_cast<std::uint8_t*>(r.data());
  // The usual 30 minutes would be used up by the 794 counted here; a limit of 2000 leaves 1206, so
  // the exact count shows in the result.
  c::put_u16(p + kRa1.time_limit, 2000);
  // The sum is 36000 + 2147483648 = 2147519648, one that a signed 32-bit number cannot hold. Less
  // 24855 whole days of 86400 seconds it leaves 47648, and 47648 / 60 gives 794 whole minutes.
  c::put_i32(p + kRa1.login_sec, INT32_MIN);  // 10:00:00 is 2147519648 s later: 794 minutes past whole days
  write_file(dir / "ExitInfo.BBS", r);
  start_exit_info();
  EXPECT_EQ(door.v.TLIMIT, 2000 - 794);
}

TEST_F(DropFiles, AnExitFileOfAnUnknownSizeIsNeverReadAtAGuess) {
  config_ra(1);
  // 1600 bytes match neither RemoteAccess length, 1493 or 2363. The door then drops the configured
  // port 1 as well and reports port 0.
  write_file(dir / "ExitInfo.BBS", exit_record(kRa1, 50, false, 1600));
  start_exit_info();
  EXPECT_TRUE(door.v.LOCAL);
  EXPECT_EQ(door.v.THEPORT, 0);
  EXPECT_EQ(door.v.THECITY, "Local, Bad ExitInfo.BBS");
  std::filesystem::remove(dir / "Config.RA");
  config_qbbs(1);
  // QuickBBS accepts longer records, so its bad size has to lie below 644.
  write_file(dir / "ExitInfo.BBS", exit_record(kQbbs, 50, false, 600));
  start_exit_info();
  EXPECT_EQ(door.v.THECITY, "Local, Bad ExitInfo.BBS");
}

TEST_F(DropFiles, WithoutFilesTheSysopIsAtTheConsole) {
  // With no configuration in the directory the BBS kind stays NONE. The city text tells this case
  // from the next one, where the configuration exists and the exit file does not.
  door.READBBSCONFIG();
  EXPECT_EQ(door.v.BBS, BbsKind::NONE);
  EXPECT_TRUE(door.v.LOCAL);
  EXPECT_EQ(door.v.THECITY, "Local, No BBS Sys Files");
  config_ra(1);
  start_exit_info();
  EXPECT_TRUE(door.v.LOCAL);
  EXPECT_EQ(door.v.USERNAME, "Sysop");
  EXPECT_EQ(door.v.USERLEVEL, 32000);
  EXPECT_EQ(door.v.TLIMIT, 150);
  EXPECT_EQ(door.v.THECITY, "Local, No ExitInfo.BBS");
  EXPECT_EQ(door.v.LASTDATEON, database::DAYSAGOTEXT(2));
  // Speed 0: a sysop logged on locally keeps the file's name and level.
  std::string r = exit_record(kRa1, 80, false);
  // The speed is the 16-bit word at offset 0, so both bytes are cleared. The configured port 1
  // then gives way to port 0, but the name and level still come from the record and not from the
  // Sysop defaults.
  r[0] = r[1] = 0;
  write_file(dir / "ExitInfo.BBS", r);
  start_exit_info();
  EXPECT_TRUE(door.v.LOCAL);
  EXPECT_EQ(door.v.THEPORT, 0);
  EXPECT_EQ(door.v.USERNAME, "JOHN SMITH");
  EXPECT_EQ(door.v.USERLEVEL, 80);
}

TEST_F(DropFiles, APortBeyondFourRunsTheDoorLocally) {
  config_ra(7);
  write_file(dir / "ExitInfo.BBS", exit_record(kRa1, 50, false));
  start_exit_info();
  // The number is kept as configured although the door runs locally, so code that wants to know
  // whether there is a caller's line must ask LOCAL and not test THEPORT for zero.
  EXPECT_EQ(door.v.THEPORT, 7);
  EXPECT_TRUE(door.v.LOCAL);
}

TEST_F(DropFiles, DorinfoOfARealBoard) {
  std::filesystem::copy_file(std::string(KAVO_SAMPLES) + "/dorinfo/jezebel_DORINFO1.DEF", dir / "DORINFO1.DEF");
  // READDORINFO needs no READBBSCONFIG before it: it finds the file in the system directory and
  // sets the BBS kind itself.
  door.READDORINFO();
  EXPECT_EQ(door.v.BBS, BbsKind::DORINFO);
  EXPECT_EQ(door.v.BBSSYSNAME, "Planet Zod");
  EXPECT_EQ(door.v.THEPORT, 2);
  EXPECT_EQ(door.v.THEBAUD, 38400);
  EXPECT_EQ(door.v.USERNAME, "Jason Kessler");
  EXPECT_EQ(door.v.THECITY, "Port Orchard, WA");
  EXPECT_TRUE(door.v.GRAPHICS);
  EXPECT_EQ(door.v.USERLEVEL, 10);
  EXPECT_EQ(door.v.TLIMIT, 60);
  EXPECT_FALSE(door.v.LOCAL);
  // The date expected is the one used without drop files, two days ago.
  EXPECT_EQ(door.v.LASTDATEON, database::DAYSAGOTEXT(2));
}

TEST_F(DropFiles, DorinfoLinesThatAreMissingOrNoNumbers) {
  write_file(dir / "DORINFO1.DEF",
             "BBS\r\nA\r\nB\r\nCOM0\r\n2400 BAUD,N,8,1\r\n0\r\nJOHN   \r\nSMITH\r\nTown\r\n2\r\n-1\r\n");
  door.READDORINFO();
  EXPECT_EQ(door.v.THEPORT, 0);
  EXPECT_TRUE(door.v.LOCAL);
  EXPECT_EQ(door.v.USERNAME, "JOHN SMITH");
  EXPECT_FALSE(door.v.GRAPHICS);
  EXPECT_EQ(door.v.USERLEVEL, 0);  // "-1" is no level, never the highest one
  EXPECT_EQ(door.v.TLIMIT, 0);     // no twelfth line
  // Every number beyond a word counts as 0, the minutes too: never 99999
  // minutes for a caller.
  write_file(dir / "DORINFO1.DEF",
             "BBS\r\nA\r\nB\r\nCOM1\r\n99999 BAUD,N,8,1\r\n0\r\nJOHN\r\nSMITH\r\nTown\r\n1\r\n70000\r\n99999\r\n");
  // Cut to 16 bits, 99999 would become 34463 and 70000 would become 4464, both plausible values;
  // the door must give 0 instead.
  door.READDORINFO();
  EXPECT_EQ(door.v.THEBAUD, 0);
  EXPECT_EQ(door.v.USERLEVEL, 0);
  EXPECT_EQ(door.v.TLIMIT, 0);
  EXPECT_EQ(door.v.TLEFT, 0);
  // The file's removal must also bring back the sysop defaults over what the previous read left.
  std::filesystem::remove(dir / "DORINFO1.DEF");
  door.READDORINFO();
  EXPECT_EQ(door.v.BBS, BbsKind::NONE);
  EXPECT_EQ(door.v.THECITY, "Local, No DorInfo1.Def");
  EXPECT_EQ(door.v.USERLEVEL, 32000);
}

// A DOOR.SYS as its public layout has it: 52 lines, CR LF.
std::string door_sys(const std::string& port, const std::string& level, const std::string& minutes,
                     const std::string& graphics, const std::string& last_call = "03/14/94", std::size_t lines = 52) {
  std::vector<std::string> l = {port, "19200", "8", "1", "19200", "Y", "Y", "Y", "Y", "Rick Greer", "Lewisville, Tx.",
                                "214 221-7814", "214 221-7814", "PASSWORD", level, "1456", last_call, "7560", minutes,
                                graphics, "23", "Y", "1,2,3", "7", "01/01/99", "1", "Z", "0", "0", "0", "999999",
                                "10/22/58", "C:\\GAP\\MAIN", "C:\\GAP\\GEN", "Michael", "Stud", "00:05", "Y", "N", "Y",
                                "14", "0", "03/14/94", "10:30", "10:30", "32768", "0", "0", "0", "Comment", "0", "0"};
  // A smaller count cuts lines off the end, which is how the tests make a file that is too short.
  l.resize(lines);
  std::string text;
  for (const std::string& line : l) text += line + "\r\n";
  return text;
}

TEST_F(DropFiles, DoorSysTakesTheCallerTheLineAndTheLastCall) {
  struct Case {
    std::string port, level, minutes, graphics, last_call;
    std::uint8_t want_port;
    bool local, ansi;
    std::uint16_t want_level, want_minutes;
    std::string want_last;
  };
  // Accepted dates keep the digits of their year and change slashes to dashes. The impossible
  // 13/45/94, the empty text and the year 2079 give way to the date two days ago. GR and RIP turn
  // graphics on, NG and 7E do not, and COM7 keeps its number while the door runs locally.
  for (const Case& k : std::vector<Case>{
           {"COM2:", "110", "126", "GR", "03/14/94", 2, false, true, 110, 126, "03-14-94"},
           {"COM1:", "70000", "99999", "NG", "03-14-1994", 1, false, false, 0, 0, "03-14-1994"},
           {"COM1:", "10", "60", "GR", "06/15/26", 1, false, true, 10, 60, "06-15-26"},
           {"COM1:", "10", "60", "GR", "06/15/2026", 1, false, true, 10, 60, "06-15-2026"},
           {"COM1:", "10", "60", "GR", "12/31/1975", 1, false, true, 10, 60, "12-31-1975"},
           {"COM1:", "10", "60", "GR", "01/01/80", 1, false, true, 10, 60, "01-01-80"},  // 1980, not 2080
           {"COM1:", "10", "60", "GR", "12/31/2079", 1, false, true, 10, 60, database::DAYSAGOTEXT(2)},
           {"COM0:", "20", "30", "RIP", "13/45/94", 0, true, true, 20, 30, database::DAYSAGOTEXT(2)},
           {"COM7:", "-1", "5", "7E", "", 7, true, false, 0, 5, database::DAYSAGOTEXT(2)},
       }) {
    door.DOORINIT();
    door.set_sysdir(dir.path());
    write_file(dir / "DOOR.SYS", door_sys(k.port, k.level, k.minutes, k.graphics, k.last_call));
    door.READDOORSYS(dir / "DOOR.SYS");
    EXPECT_EQ(door.v.BBS, BbsKind::DORINFO) << k.port;
    EXPECT_EQ(door.v.USERNAME, "Rick Greer");
    EXPECT_EQ(door.v.FIRSTNAME, "Rick");
    EXPECT_EQ(door.v.LASTNAME, "Greer");
    EXPECT_EQ(door.v.THECITY, "Lewisville, Tx.");
    EXPECT_EQ(door.v.THEBAUD, 19200);
    EXPECT_EQ(door.v.THEPORT, k.want_port) << k.port;
    EXPECT_EQ(door.v.LOCAL, k.local) << k.port;
    EXPECT_EQ(door.v.GRAPHICS, k.ansi) << k.graphics;
    EXPECT_EQ(door.v.USERLEVEL, k.want_level) << k.level;
    EXPECT_EQ(door.v.TLIMIT, k.want_minutes) << k.minutes;
    EXPECT_EQ(door.v.LASTDATEON, k.want_last) << k.last_call;
    // LAST_CALL_KNOWN separates a date from the file from the substitute. The expectation is
    // derived by comparing texts, so a row's real date must not happen to be the day before
    // yesterday.
    EXPECT_EQ(door.v.LAST_CALL_KNOWN, k.want_last != database::DAYSAGOTEXT(2)) << k.last_call;
  }
}

std::string door32_sys(const std::string& comm, const std::string& handle, const std::string& level,
                       const std::string& minutes, const std::string& emulation, std::size_t lines = 11) {
  std::vector<std::string> l = {comm, handle, "38400", "Board 1.0", "17", "Jane Caller", "jc", level, minutes,
                                emulation, "3"};
  l.resize(lines);
  std::string text;
  for (const std::string& line : l) text += line + "\r\n";
  return text;
}

TEST_F(DropFiles, Door32SysNamesTheConnection) {
  testing_support::CallerSocket socket;
  const int closed = 900;  // far above what the test opens meanwhile
  // F_GETFD fails on a descriptor that is not open, so this proves the number is free before the
  // rows rely on it.
  ASSERT_LT(fcntl(closed, F_GETFD), 0);
  const std::string open_socket = std::to_string(socket.door), not_open = std::to_string(closed);
  struct Case {
    std::string comm, handle, level, emulation;
    LineKind line;
    int socket;
    std::uint8_t port;
    bool local, ansi;
    std::uint16_t want_level;
  };
  // The handle is a descriptor for type 2 and a port number for type 1, where leading zeros are
  // allowed: 004 is port 4. Emulations 1 and 4 give graphics, 0 and 2 do not. The level 100000
  // exceeds 16 bits and becomes 0. The unknown type 5 runs locally but keeps the caller's name and
  // level.
  for (const Case& k : std::vector<Case>{
           {"2", open_socket, "50", "1", LineKind::telnet, socket.door, 0, false, true, 50},
           // The opening of the line tells that nothing is there.
           {"2", not_open, "50", "1", LineKind::telnet, closed, 0, false, true, 50},
           {"1", "3", "50", "0", LineKind::serial, -1, 3, false, false, 50},
           {"1", "004", "50", "0", LineKind::serial, -1, 4, false, false, 50},
           {"0", "0", "100000", "4", LineKind::serial, -1, 0, true, true, 0},
           {"5", "0", "60", "2", LineKind::serial, -1, 0, true, false, 60},  // no comm type the door knows
       }) {
    door.DOORINIT();
    door.set_sysdir(dir.path());
    write_file(dir / "door32.sys", door32_sys(k.comm, k.handle, k.level, "45", k.emulation));
    ::testing::internal::CaptureStderr();
    door.READDOOR32(dir / "door32.sys");
    const std::string said = ::testing::internal::GetCapturedStderr();
    const std::string what = k.comm + "/" + k.handle;
    // Type 5 alone must produce a message; the closed descriptor passes silently here.
    EXPECT_EQ(said.empty(), k.comm != "5") << what << ": " << said;
    EXPECT_EQ(door.v.USERNAME, "Jane Caller") << what;
    EXPECT_EQ(door.v.LASTNAME, "Caller") << what;
    EXPECT_EQ(door.v.LINE, k.line) << what;
    EXPECT_EQ(door.v.SOCKET, k.socket) << what;
    EXPECT_EQ(door.v.THEPORT, k.port) << what;
    EXPECT_EQ(door.v.LOCAL, k.local) << what;
    EXPECT_EQ(door.v.GRAPHICS, k.ansi) << what;
    EXPECT_EQ(door.v.USERLEVEL, k.want_level) << what;
    EXPECT_EQ(door.v.TLIMIT, 45) << what;
    EXPECT_EQ(door.v.THEBAUD, 38400) << what;
  }
}

// A handle that names no line the door may serve is a damaged drop file:
// the door runs locally, as for a file too short, and says why in one line.
// Above all, no text that fails to be a number becomes descriptor 0, the
// door's own standard input.
TEST_F(DropFiles, ADoor32SysHandleThatNamesNoLineIsADamagedDropFile) {
  // The pseudo-terminal and the pipe supply descriptors that are open and yet no sockets, so the
  // refusal has to rest on the kind of descriptor and not on whether it exists.
  testing_support::Pty pty;
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  // Keeps the real standard input so that it can be put back after the rows.
  const int saved_in = dup(0);
  dup2(p[0], 0);  // standard input is no socket here, whatever ran the test
  struct Case {
    std::string comm, handle, why;
  };
  // A descriptor must be plain digits, without sign, blank or trailing text, and fit a signed
  // 32-bit number: 2147483648 is one too many. For ports, 4294967297 is 2^32 + 1 and would turn
  // into port 1 if cut to 32 bits. The escape byte is printed as a question mark, so the message
  // cannot clear the terminal's screen.
  for (const Case& k : std::vector<Case>{
           {"2", "abc", "the handle \"abc\" of comm type 2 is no descriptor number"},
           {"2", "", "the handle \"\" of comm type 2 is no descriptor number"},
           {"2", "99999999999", "the handle \"99999999999\" of comm type 2 is no descriptor number"},
           {"2", "2147483648", "the handle \"2147483648\" of comm type 2 is no descriptor number"},
           {"2", "-1", "the handle \"-1\" of comm type 2 is no descriptor number"},
           {"2", "+5", "the handle \"+5\" of comm type 2 is no descriptor number"},
           {"2", "5x", "the handle \"5x\" of comm type 2 is no descriptor number"},
           {"2", " 5", "the handle \" 5\" of comm type 2 is no descriptor number"},
           {"2", "\x1b[2J", "the handle \"?[2J\" of comm type 2 is no descriptor number"},
           {"2", "0", "descriptor 0 of comm type 2 is no socket"},
           {"2", std::to_string(p[1]), "descriptor " + std::to_string(p[1]) + " of comm type 2 is no socket"},
           {"2", std::to_string(pty.held), "descriptor " + std::to_string(pty.held) + " of comm type 2 is no socket"},
           {"1", "0", "the handle \"0\" of comm type 1 is no port 1 to 4"},
           {"1", "5", "the handle \"5\" of comm type 1 is no port 1 to 4"},
           {"1", "abc", "the handle \"abc\" of comm type 1 is no port 1 to 4"},
           {"1", "4294967297", "the handle \"4294967297\" of comm type 1 is no port 1 to 4"},
       }) {
    door.DOORINIT();
    door.set_sysdir(dir.path());
    write_file(dir / "DOOR32.SYS", door32_sys(k.comm, k.handle, "50", "45", "1"));
    ::testing::internal::CaptureStderr();
    door.READDOOR32(dir / "DOOR32.SYS");
    // The whole output is compared, so a second message would fail the row too. The slash binds
    // tighter than the plus, which makes the path first and then appends the text.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              dir / "DOOR32.SYS" + ": " + k.why + ", the door runs locally\n")
        << k.handle;
    EXPECT_TRUE(door.v.LOCAL) << k.handle;
    EXPECT_EQ(door.v.LINE, LineKind::serial) << k.handle;
    EXPECT_EQ(door.v.SOCKET, -1) << k.handle;
    EXPECT_EQ(door.v.THEPORT, 0) << k.handle;
    // Nothing of the caller survives, though the file names one with level 50: a bad handle
    // discards the entire file.
    EXPECT_EQ(door.v.USERNAME, "Sysop") << k.handle;
    EXPECT_EQ(door.v.THECITY, "Local, DOOR32.SYS damaged") << k.handle;
  }
  // The rows use EXPECT, so a failing one still gets here. An ASSERT inside the loop would return
  // early and leave the pipe as standard input for later tests.
  dup2(saved_in, 0);
  for (int fd : {saved_in, p[0], p[1]}) ::close(fd);
}

// Too few lines for the level or the minutes: the door never guesses them;
// exactly enough lines are a caller.
TEST_F(DropFiles, ADropFileTooShortIsTheLocalModeNeverAGuessedLevel) {
  // Nineteen lines still hold the level and the minutes and lack just the graphics mode, so this
  // is the longest file that must be refused.
  write_file(dir / "DOOR.SYS", door_sys("COM1:", "110", "126", "GR", "03/14/94", 19));
  ::testing::internal::CaptureStderr();
  door.READDOORSYS(dir / "DOOR.SYS");
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("too short for a caller"), std::string::npos);
  EXPECT_TRUE(door.v.LOCAL);
  EXPECT_EQ(door.v.THECITY, "Local, DOOR.SYS too short");
  EXPECT_EQ(door.v.USERNAME, "Sysop");

  // The twentieth line, the graphics mode, is the last one the door needs.
  door.DOORINIT();
  door.set_sysdir(dir.path());
  write_file(dir / "DOOR.SYS", door_sys("COM1:", "110", "126", "GR", "03/14/94", 20));
  door.READDOORSYS(dir / "DOOR.SYS");
  EXPECT_FALSE(door.v.LOCAL);
  EXPECT_EQ(door.v.USERLEVEL, 110);
  EXPECT_TRUE(door.v.GRAPHICS);

  write_file(dir / "DOOR32.SYS", door32_sys("2", "7", "50", "45", "1", 9));
  ::testing::internal::CaptureStderr();
  door.READDOOR32(dir / "DOOR32.SYS");
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("too short for a caller"), std::string::npos);
  EXPECT_TRUE(door.v.LOCAL);
  EXPECT_EQ(door.v.THECITY, "Local, DOOR32.SYS too short");
  EXPECT_EQ(door.v.LINE, LineKind::serial);
}

}  // namespace
}  // namespace doors
