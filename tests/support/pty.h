#pragma once
// A pty pair in which the test plays the caller on the master side; the
// slave side is the line the program under test opens. The slave is held
// open with a speed of 2400 so that tests can check it is left as found.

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

}  // namespace testing_support
