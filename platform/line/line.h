#pragma once
// The caller's line of a door: a serial device (a modem on /dev/ttyS*, a
// USB adapter, or a pty of a telnet gateway) or standard input and output
// (doors of telnet boards). Port n is the device named by the environment
// variable KAVO_COM<n>, /dev/ttyS<n-1> by default; the value "stdio" uses
// standard input and output.
//
// The line is put in raw mode (no echo, no line editing, no translation,
// eight bits) with its speed and framing left as found; reads and writes
// never block. The settings found are restored when the line is closed and
// on every way out of the program (normal end, fatal report, run-time error,
// a terminating signal). A socket (a telnet caller's, or standard input and
// output of a telnet board) is never changed at all: its flags belong to the
// open file the board shares, so it is read and written with MSG_DONTWAIT.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/base/status.h"
#include "platform/line/charset.h"
#include "platform/line/telnet.h"

namespace platform::line {

// True when a port is set to "stdio" and standard input is a terminal: the
// caller's line is then the terminal the program was started on, and the
// door must not draw its local screen on it as well.
bool stdio_line_is_terminal();

class Line {
 public:
  // Opens port 1 to 4. A port outside 1..4 is "invalid data".
  static Result<std::unique_ptr<Line>> open_port(int port);
  // Opens the line on a device path or "stdio" directly (tests).
  static Result<std::unique_ptr<Line>> open_device(const std::string& device);
  // The telnet connection of a caller on socket `fd`, inherited from the
  // board: the door is the telnet server (telnet.h) on it. A descriptor
  // that is not open, or is no socket, is "invalid handle".
  static Result<std::unique_ptr<Line>> open_telnet_socket(int fd);
  ~Line();
  Line(const Line&) = delete;
  Line& operator=(const Line&) = delete;

  // The caller's character set: the line starts in code page 437, whose
  // bytes pass as they are. In UTF-8 what is written is code page 437 and
  // goes out as UTF-8, and what is read comes back as code page 437
  // (charset.h).
  void set_charset(Charset c) { charset_ = c; }
  Charset charset() const { return charset_; }

  // What could be sent now (possibly nothing); an error once the peer is
  // gone (a closed socket or pipe included: opening a line makes the
  // process ignore SIGPIPE), after which nothing more is written.
  Result<std::size_t> write_some(const void* data, std::size_t n);
  // What has arrived (possibly nothing); 0 also when the peer is gone, which
  // carrier() then tells.
  Result<std::size_t> read_some(void* data, std::size_t n);
  // Whether the caller is still there: the modem's carrier detect where the
  // device reports one, else the peer not having hung up (end of input, an
  // error, a hang-up). Bytes that arrived before a hang-up are read first.
  bool carrier();
  // Hangs up: drops DTR where the device has it, else closes the connection.
  void hang_up();
  // Waits up to `ms` milliseconds for input (a short sleep of a door's wait).
  void wait_input(int ms);
  // Gives up what is held back for the peer (a door ending on a peer that
  // takes nothing), so that closing the line waits for nothing.
  void drop_pending() { pending_.clear(); }

  const std::string& device() const { return device_; }

 private:
  Line();
  // Sends what the telnet layer holds back (its answers, bytes a full
  // socket did not take); true when nothing is left.
  bool flush_pending();
  // Adds to what is held back and sends what the peer takes; a peer that
  // lets more than a bound pile up counts as gone.
  void hold_back(const std::string& bytes);
  // write_some in UTF-8 on a line without telnet: the count of code page
  // 437 bytes taken, the rest of a character cut by a short write held back.
  Result<std::size_t> write_utf8(std::string_view text);
  std::string device_;
  int in_ = -1, out_ = -1;
  bool owns_fds_ = false;
  bool in_socket_ = false, out_socket_ = false;  // read and written with MSG_DONTWAIT
  bool modem_status_ = false;  // the device reports carrier detect
  bool hung_up_ = false;
  bool output_gone_ = false;  // a write failed: the peer is gone
  std::unique_ptr<TelnetFilter> telnet_;  // the socket of a telnet caller
  std::string pending_;
  Charset charset_ = Charset::cp437;
  Utf8Input typed_;      // what a UTF-8 caller types, cut between reads
  std::string encoded_;  // the UTF-8 of one write, kept for its buffer
};

}  // namespace platform::line
