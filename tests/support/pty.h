#pragma once
// A pty pair in which the test plays the caller on the master side; the
// slave side is the line the program under test opens. The slave is held
// open with a speed of 2400 so that tests can check it is left as found.
// And a socket pair in which the test is a telnet caller.

#include <termios.h>

#include <string>

namespace testing_support {

class Pty {
 public:
  Pty();
  ~Pty();
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  // What has arrived on the master side within `quiet_ms` of silence.
  std::string read_all(int quiet_ms = 100);
  // Reads until `text` has arrived (or `timeout_ms` passed); returns all read.
  std::string read_until(const std::string& text, int timeout_ms = 10000);
  void type(const std::string& keys);
  termios settings();
  void hang_up();  // the caller is gone: the master side closes

  int master = -1, held = -1;
  std::string slave;
};

// A connected socket pair: `door` is the end the program under test is
// handed, `caller` the test's. The door's end is left blocking (a board's
// socket is); with `small`, the door's send buffer is as small as the
// system allows, so that a caller who stops reading fills it soon.
class CallerSocket {
 public:
  explicit CallerSocket(bool small = false);
  ~CallerSocket();
  CallerSocket(const CallerSocket&) = delete;
  CallerSocket& operator=(const CallerSocket&) = delete;

  // What the caller can read now, without waiting.
  std::string read_now();
  // Sends as much of `bytes` as the socket takes now; returns how much.
  std::size_t send_now(const std::string& bytes);
  // Whether the door's end (its open file, which every copy shares) is
  // non-blocking.
  bool door_end_non_blocking() const;

  int door = -1, caller = -1;
};

}  // namespace testing_support
