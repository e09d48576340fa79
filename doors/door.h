#pragma once
// The door layer: one console that is both the caller's terminal on the
// serial line and the sysop's local screen. Every character written goes to
// the line (unless the door runs locally) and to the local screen; every key
// comes from either side. The door sends ANSI colours to a caller who has
// them, keeps two status lines on the local screen, and ends (DUMP_USER)
// when carrier drops, the caller's time or the input time runs out, or the
// sysop hangs up.
//
// The serial line's interrupt work (receiving into RXQUE, handing TXQUE to
// the line) runs whenever the door looks at the line: in SERVICEPORT,
// REMOTEREADY and the waits.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "doors/colours.h"
#include "platform/clock/clock_object.h"
#include "platform/line/line.h"
#include "platform/line/local_screen.h"

namespace doors {

inline constexpr char CARRIER_LOST = static_cast<char>(227);
inline constexpr char kCtrlS = 19, kCtrlK = 11;
inline constexpr std::uint16_t QUEUE_SIZE = 300;
inline constexpr std::uint16_t kHighWater = 255, kLowWater = 100;
inline constexpr int kInputMinutes = 5;
// Keys typed ahead on the local keyboard (and the caller's Ctrl-K answers)
// are kept up to this many.
inline constexpr std::size_t kPendingKeysMax = 80;

// A ring of QUEUE_SIZE characters, positions 1 to 300.
struct QUEUE_REC {
  std::uint16_t NEXT_IN = 1, NEXT_OUT = 1, COUNT = 0;
  std::array<char, QUEUE_SIZE + 1> DATA{};
  void clear() { NEXT_IN = NEXT_OUT = 1, COUNT = 0; }
  bool full() const { return COUNT >= QUEUE_SIZE; }
  void put(char c);   // REQUIRES: !full()
  char take();        // REQUIRES: COUNT > 0
};

// Which BBS package described the caller; DORINFO is a plain drop file
// read (DORINFO1.DEF, DOOR.SYS or DOOR32.SYS).
enum class BbsKind : std::uint8_t { RA = 0, QBBS = 1, NONE = 2, DORINFO = 3 };

// The caller's line a drop file names: a serial port (THEPORT) or the
// telnet socket a board hands its door (SOCKET).
enum class LineKind : std::uint8_t { serial, telnet };

struct DoorVars {
  BbsKind BBS = BbsKind::NONE;
  std::string SYSDIR;
  std::string USERNAME, FIRSTNAME, LASTNAME;
  std::uint16_t USERLEVEL = 0;
  std::uint16_t THEBAUD = 0;
  std::string THECITY;
  std::string LASTDATEON;
  int TLIMIT = 15, TLEFT = 15;
  int ONTIME = 0;  // minutes since midnight
  bool GRAPHICS = false, BBSGRAPHICS = false, LOCAL = false;
  std::uint8_t THEPORT = 0;
  std::uint16_t COM_CHAN = 0;
  bool DUMP_USER = false;
  int ON_INPUT_TIME = 0;
  bool NOTIFIED = false, NOTIF2 = false;
  std::string PENDING_KEYS;
  std::array<std::string, 16> THECOLOR;
  int current_colour = 15;
  std::string BBSSYSNAME, MSGPATH;
  std::uint8_t config_port = 0;  // COMMPORT of the BBS configuration
  LineKind LINE = LineKind::serial;
  int SOCKET = -1;
  bool LAST_CALL_KNOWN = false;  // the drop file gave LASTDATEON
  // What the caller's terminal shows (choose_charset): code page 437 until
  // the door knows better.
  platform::line::Charset charset = platform::line::Charset::cp437;
};

// How long the door waits for the terminal to say where its cursor went.
inline constexpr std::int64_t kProbeMs = 500;

// How the door gets its line for a port (tests hand in a pty).
using LineOpener = std::function<platform::Result<std::unique_ptr<platform::line::Line>>(int port)>;

class Door {
 public:
  Door(platform::Clock& clock, platform::line::LocalScreen& screen, LineOpener opener = {});
  ~Door();
  Door(const Door&) = delete;
  Door& operator=(const Door&) = delete;

  DoorVars v;

  // Start of the door.
  void DOORINIT();
  void set_sysdir(std::string current_dir);  // SYSDIR: the directory and a separator
  void READBBSCONFIG();
  // ExitInfo.BBS (and MODEM.RA) read from SYSDIR, then parse_exit_info.
  void READEXITINFO();
  // The bytes of an exit record into the caller's record, at the offsets
  // of the BBS's layout (by v.BBS and the record's size); `port` is the
  // line the BBS has the caller on. False, and nothing changed, for a
  // record of a size the door does not know.
  bool parse_exit_info(std::string_view record, std::uint8_t port);
  void READDORINFO();
  // The 52-line DOOR.SYS and DOOR32.SYS at `path` (door_sys.cpp). A file
  // too short for what the door takes is the local mode, with a line on
  // standard error that says so.
  void READDOORSYS(const std::string& path);
  void READDOOR32(const std::string& path);
  void LOCALDEFAULTS(std::string_view reason);
  void OPENPORT(int port);
  // The telnet socket SOCKET as the line; false when it is not open.
  bool OPENTELNET();
  void CLOSEPORT();
  // The caller's character set, once the line is open: UTF-8 when the BBS
  // said so (`utf8`, the door option -UTF8); otherwise, on a telnet socket
  // or a line with ANSI, what the terminal answers to probe_charset(); code
  // page 437 on any other line; a local door's is the local screen's.
  void choose_charset(bool utf8);
  // Sends a carriage return, "é" in UTF-8 and the ANSI request for the
  // cursor's position, and waits up to kProbeMs for the answer: a terminal
  // that moved one column is UTF-8, one that moved two (the bytes as two
  // code page 437 characters), answered anything else or nothing, code page
  // 437. The probe is blanked out again; keys the caller typed meanwhile
  // are kept as typed.
  platform::line::Charset probe_charset();

  // Output.
  void WRITECOLOR(int colour, std::string_view text);
  void WRITELNCOLOR(int colour, std::string_view text);
  void NEWLINE();
  void WRITECHAR(char c);
  void CLEARSCREEN();
  void SHOWSTATUS();

  // Input. A result of CARRIER_LOST alone means the door is ending.
  std::optional<char> POLLKEY();
  std::string INPUTTEXT(std::string_view valid, bool accept_empty, int max_length);
  std::string INPUTCHOICE(std::string_view valid) { return INPUTTEXT(valid, false, 0); }
  std::string INPUTLINE(int max_length) { return INPUTTEXT("", true, max_length); }

  // Limits and hang-up.
  void CHECKCARRIER();
  void CHECKCALLTIME();
  void CHECKINPUTTIME();
  void HANGUP();
  void GIVESLICE();

  // Serial primitives.
  void SERVICEPORT();
  void SENDTEXT(std::string_view text);
  void THROTTLEOUTPUT();
  void DRAINOUTPUT();
  bool REMOTEREADY();
  char READREMOTE();

  int GET_MINS();
  platform::Clock& clock() { return clock_; }
  platform::line::LocalScreen& screen() { return screen_; }
  bool has_line() const { return line_ != nullptr; }
  const QUEUE_REC& tx_queue() const { return TXQUE; }
  bool XOFF_ACTIVE = false, XMIT_ACTIVE = false;

 private:
  void receive();
  // What the line gave, into RXQUE as receive() takes it.
  void take_received(std::string_view bytes);
  void transmit();
  void interrupt_work();
  bool line_gone();
  void wait_output(std::uint16_t until);
  // Whether a wait for the output must end (the pending output dropped):
  // the caller's time or the input limit ran out while it waited, or the
  // door is ending and its last words have waited long enough.
  bool output_wait_over();
  bool goodbye_over();
  void add_pending_key(char c);
  int minutes_since(int then);
  void read_exit_record(const std::string& path, std::size_t size);
  void local_sysop(std::string_view reason);

  platform::Clock& clock_;
  platform::line::LocalScreen& screen_;
  LineOpener opener_;
  std::unique_ptr<platform::line::Line> line_;
  QUEUE_REC RXQUE, TXQUE;
  bool closing_ = false;           // CLOSEPORT is draining the output
  std::int64_t ending_since_ = -1;  // tick of the first output wait once ending
};

}  // namespace doors
