// The caller's line over a pty pair (the test plays the caller on the
// master side), over pipes as standard input and output, and over a socket
// pair as a telnet caller's socket.

#include "platform/line/line.h"

#include <sys/socket.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/line/descriptor.h"
#include "tests/support/pty.h"
#include "tests/support/temp_dir.h"

namespace platform::line {
namespace {

using testing_support::CallerSocket;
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

std::string repeated(const std::string& pattern, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += pattern;
  return s;
}

// The board keeps its copy of the socket and reads from it again (blocking)
// once the door has ended: the door must never make the shared open file
// non-blocking, on a telnet socket nor on standard streams that are one.
TEST(TelnetLine, TheBoardsSocketIsNeverMadeNonBlocking) {
  CallerSocket s;
  {
    Result<std::unique_ptr<Line>> opened = Line::open_telnet_socket(dup(s.door));
    ASSERT_TRUE(opened.ok());
    Line& line = *opened.value();
    EXPECT_FALSE(s.door_end_non_blocking());
    char buf[16];
    EXPECT_EQ(line.read_some(buf, sizeof buf).value(), 0u);  // nothing there: no wait
    ASSERT_EQ(s.send_now("key"), 3u);
    EXPECT_EQ(read_line(line), "key");
    ASSERT_EQ(line.write_some("out", 3).value(), 3u);
    EXPECT_EQ(s.read_now(), "\xFF\xFB\x01\xFF\xFB\x03out");  // WILL ECHO, WILL SUPPRESS-GO-AHEAD first
    EXPECT_FALSE(s.door_end_non_blocking());
  }
  EXPECT_FALSE(s.door_end_non_blocking());

  const int saved_in = dup(0), saved_out = dup(1);
  dup2(s.door, 0);
  dup2(s.door, 1);
  {
    Result<std::unique_ptr<Line>> opened = Line::open_device("stdio");
    ASSERT_TRUE(opened.ok());
    char buf[16];
    EXPECT_EQ(opened.value()->read_some(buf, sizeof buf).value(), 0u);
    EXPECT_FALSE(s.door_end_non_blocking());
  }
  dup2(saved_in, 0);
  dup2(saved_out, 1);
  ::close(saved_in);
  ::close(saved_out);
  EXPECT_FALSE(s.door_end_non_blocking());
}

// A peer that sends and never reads: what the door holds back for it has a
// bound. A request repeated for ever is answered once and costs nothing; a
// peer that keeps changing an option's state (each change is answered)
// fills the bound, and then counts as gone.
TEST(TelnetLine, APeerThatNeverReadsCannotMakeTheDoorHoldMoreThanTheBound) {
  constexpr char IAC = '\xFF', DO = '\xFD', DONT = '\xFE';
  struct Case {
    std::string what, pattern;
    bool gone;
  };
  for (const Case& c : {Case{"DO 24 over and over", std::string{IAC, DO, 24}, false},
                        Case{"echo off and on over and over", std::string{IAC, DONT, 1, IAC, DO, 1}, true}}) {
    CallerSocket s(true);
    Result<std::unique_ptr<Line>> opened = Line::open_telnet_socket(dup(s.door));
    ASSERT_TRUE(opened.ok());
    Line& line = *opened.value();
    const std::string stream = repeated(c.pattern, 1000);
    std::size_t at = 0, sent = 0;
    char buf[512];
    while (sent < 4 * 1024 * 1024 && line.carrier()) {
      const std::size_t n = s.send_now(stream.substr(at));
      at = (at + n) % stream.size();
      sent += n;
      while (line.carrier() && line.read_some(buf, sizeof buf).value() > 0) {
      }
    }
    EXPECT_EQ(line.carrier(), !c.gone) << c.what;
    EXPECT_EQ(line.write_some("x", 1).ok(), !c.gone) << c.what;
    if (!c.gone) {
      EXPECT_EQ(s.read_now(), std::string("\xFF\xFB\x01\xFF\xFB\x03\xFF\xFC\x18") + "x") << c.what;
    }
  }
}

TEST(TelnetLine, ADescriptorThatIsNoSocketIsRefused) {
  Pty pty;
  CallerSocket s;
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  const int closed = dup(p[0]);
  ::close(closed);
  struct Case {
    std::string what;
    int fd;
    Descriptor kind;
  };
  for (const Case& c : {Case{"socket", s.door, Descriptor::socket}, Case{"terminal", pty.held, Descriptor::terminal},
                        Case{"pipe", p[0], Descriptor::other}, Case{"closed", closed, Descriptor::not_open},
                        Case{"negative", -1, Descriptor::not_open}}) {
    EXPECT_EQ(descriptor_kind(c.fd), c.kind) << c.what;
    if (c.kind != Descriptor::socket) {
      EXPECT_FALSE(Line::open_telnet_socket(c.fd).ok()) << c.what;
    }
  }
  ::close(p[0]);
  ::close(p[1]);
}

}  // namespace
}  // namespace platform::line
