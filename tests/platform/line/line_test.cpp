// The caller's line over a pty pair (the test plays the caller on the
// master side) and over pipes as standard input and output.

#include "platform/line/line.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/pty.h"
#include "tests/support/temp_dir.h"

namespace platform::line {
namespace {

using testing_support::Pty;

std::string read_line(Line& line) {
  std::string got;
  char buf[64];
  for (int tries = 0; tries < 50; ++tries) {
    line.wait_input(20);
    Result<std::size_t> n = line.read_some(buf, sizeof buf);
    if (n.ok() && n.value() > 0) got.append(buf, n.value());
    else if (!got.empty()) break;
  }
  return got;
}

TEST(Line, ARawEightBitLineBothWaysAndTheSettingsComeBack) {
  Pty pty;
  const termios before = pty.settings();
  {
    testing_support::ScopedEnv com("KAVO_COM2", pty.slave);
    Result<std::unique_ptr<Line>> opened = Line::open_port(2);
    ASSERT_TRUE(opened.ok());
    Line& line = *opened.value();
    EXPECT_EQ(line.device(), pty.slave);
    const termios raw = pty.settings();
    EXPECT_EQ(raw.c_lflag & (ECHO | ICANON), 0u);
    EXPECT_EQ(cfgetospeed(&raw), cfgetospeed(&before));  // the speed is left as found
    const std::string sent = "\x1b[1;33m\xC9\xCD\xBB\r\n";  // ANSI and code page 437 bytes, unchanged
    ASSERT_EQ(line.write_some(sent.data(), sent.size()).value(), sent.size());
    EXPECT_EQ(pty.read_all(), sent);
    pty.type("a\x13\x0b\r");  // Ctrl-S and Ctrl-K arrive as they are: the door layer decides
    EXPECT_EQ(read_line(line), "a\x13\x0b\r");
    EXPECT_TRUE(line.carrier());
  }
  const termios after = pty.settings();
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
}

TEST(Line, TheCallerHangingUpIsALostCarrier) {
  Pty pty;
  ::close(pty.held);
  pty.held = -1;
  Result<std::unique_ptr<Line>> opened = Line::open_device(pty.slave);
  ASSERT_TRUE(opened.ok());
  Line& line = *opened.value();
  EXPECT_TRUE(line.carrier());
  ::close(pty.master);  // the caller is gone
  pty.master = -1;
  char buf[8];
  for (int i = 0; i < 10 && line.carrier(); ++i) (void)line.read_some(buf, sizeof buf);
  EXPECT_FALSE(line.carrier());
  EXPECT_FALSE(line.write_some("x", 1).ok());  // nobody is there to write to
}

TEST(Line, OnStdioTheEndOfInputComesAfterEveryKey) {
  int in[2], out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  const int saved_in = dup(0), saved_out = dup(1);
  dup2(in[0], 0);
  dup2(out[1], 1);
  {
    Result<std::unique_ptr<Line>> opened = Line::open_device("stdio");
    ASSERT_TRUE(opened.ok());
    Line& line = *opened.value();
    ASSERT_EQ(::write(in[1], "keys", 4), 4);
    ::close(in[1]);  // the caller typed, then left
    EXPECT_TRUE(line.carrier());  // keys still to read
    EXPECT_EQ(read_line(line), "keys");
    char buf[8];
    (void)line.read_some(buf, sizeof buf);
    EXPECT_FALSE(line.carrier());
    EXPECT_TRUE(line.write_some("bye", 3).ok());  // output still reaches a caller whose input ended
  }
  dup2(saved_in, 0);
  dup2(saved_out, 1);
  char buf[8] = {};
  ASSERT_EQ(::read(out[0], buf, sizeof buf), 3);
  EXPECT_EQ(std::string(buf, 3), "bye");
  for (int fd : {in[0], out[0], out[1], saved_in, saved_out}) ::close(fd);
}

// The fatal report and run-time errors end through exit(); a terminating
// signal ends the program as well. Either way the line is as it was found.
TEST(Line, TheSettingsComeBackOnEveryWayOut) {
  Pty pty;
  const termios before = pty.settings();
  const std::string device = pty.slave;
  EXPECT_EXIT(
      {
        auto line = Line::open_device(device);
        if (!line.ok()) std::_Exit(3);
        std::exit(1);
      },
      ::testing::ExitedWithCode(1), "");
  EXPECT_EQ(pty.settings().c_lflag, before.c_lflag);
  EXPECT_EXIT(
      {
        auto line = Line::open_device(device);
        if (!line.ok()) std::_Exit(3);
        raise(SIGTERM);
      },
      ::testing::KilledBySignal(SIGTERM), "");
  EXPECT_EQ(pty.settings().c_lflag, before.c_lflag);
}

TEST(Line, APortOutsideOneToFourIsRefused) {
  for (int port : {0, 5, -1}) EXPECT_FALSE(Line::open_port(port).ok()) << port;
  testing_support::ScopedEnv com("KAVO_COM3", "/nonexistent/tty");
  EXPECT_FALSE(Line::open_port(3).ok());
}

}  // namespace
}  // namespace platform::line
