// The caller's character set: the conversion both ways, the terminal's
// answer to the door's question of where its cursor went (over a socket
// pair, the test as the telnet caller), and a UTF-8 caller on a pty.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "doors/cursor_report.h"
#include "doors/door.h"
#include "platform/line/charset.h"
#include "tests/support/pty.h"

namespace doors {
namespace {

using platform::line::Charset;
using platform::line::Line;
using platform::line::MemoryScreen;

TEST(TerminalUtf8, ControlsPassAndTheUpperHalfBecomesItsCharacters) {
  const struct {
    std::string cp437, utf8;
  } cases[] = {
      {"\x1b[1;31mred\r\n\a\b \b", "\x1b[1;31mred\r\n\a\b \b"},  // colours, line ends, bells, rub-outs
      {"\xC9\xCD\xBB\xBA\xC8\xBC", "\u2554\u2550\u2557\u2551\u255A\u255D"},
      {"\x82l\x82gant \x81" "ber", "\u00E9l\u00E9gant \u00FCber"},
      {"\xB0\xB1\xB2\xDB\xFF", "\u2591\u2592\u2593\u2588\u00A0"},
  };
  for (const auto& c : cases) {
    std::string out = "x";
    platform::line::append_terminal_utf8(out, c.cp437);
    EXPECT_EQ(out, "x" + c.utf8) << c.cp437;
    std::size_t size = 0;
    for (char ch : c.cp437) size += platform::line::terminal_utf8_size(static_cast<unsigned char>(ch));
    EXPECT_EQ(size, c.utf8.size()) << c.cp437;
  }
}

TEST(TerminalUtf8, WhatIsTypedComesBackAsCodePage437) {
  const struct {
    std::vector<std::string> reads;
    std::string cp437;
  } cases[] = {
      {{"plain\r"}, "plain\r"},
      {{"\xC3\xA9l\xC3\xA9gant"}, "\x82l\x82gant"},
      {{"\xC3", "\xA9t\xE2\x95", "\x90"}, "\x82t\xCD"},  // cut between reads
      {{"\xE2\x99\xA5", "\xE2\x80\xBC", "\xE2\x99\xAA"}, ""},  // pictures of Ctrl-C, Ctrl-S and Enter
      {{"\xF0\x9F\x98\x80!"}, "!"},                             // no character of code page 437
      {{"\xFF\xA9\xC0\xAF\xED\xA0\x80" "a"}, "a"},                 // no UTF-8: stray, overlong, surrogate
      {{"\xE2" "a", "\xC3"}, "a"},                              // a sequence broken off, and one left open
  };
  for (const auto& c : cases) {
    platform::line::Utf8Input in;
    std::string got;
    for (const std::string& r : c.reads) {
      const std::string part = in.take(r);
      EXPECT_LE(part.size(), r.size());  // never more than was read: the line's buffer holds it
      got += part;
    }
    EXPECT_EQ(got, c.cp437) << c.reads[0];
  }
}

TEST(TerminalUtf8, TheConsolesLocaleDecides) {
  const struct {
    const char *all, *ctype, *lang;
    Charset want;
  } cases[] = {
      {nullptr, nullptr, "en_US.UTF-8", Charset::utf8},
      {nullptr, nullptr, "de_DE.utf8", Charset::utf8},
      {nullptr, "C.UTF-8", "de_DE.ISO-8859-1", Charset::utf8},  // LC_CTYPE before LANG
      {"en_GB.ISO-8859-15", "C.UTF-8", nullptr, Charset::cp437},  // LC_ALL before both
      {nullptr, nullptr, "ru_RU.CP866", Charset::cp437},
      {nullptr, nullptr, "C", Charset::utf8},  // says nothing of the terminal
      {nullptr, nullptr, nullptr, Charset::utf8},
  };
  const char* names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
  std::vector<std::pair<std::string, std::string>> saved;
  for (const char* n : names) {
    if (const char* v = getenv(n)) saved.emplace_back(n, v);
  }
  for (const auto& c : cases) {
    const char* values[] = {c.all, c.ctype, c.lang};
    for (int i = 0; i < 3; ++i) {
      if (values[i]) setenv(names[i], values[i], 1);
      else unsetenv(names[i]);
    }
    EXPECT_EQ(platform::line::console_charset(), c.want) << (c.lang ? c.lang : "") << (c.all ? c.all : "");
  }
  for (const char* n : names) unsetenv(n);
  for (const auto& [n, v] : saved) setenv(n.c_str(), v.c_str(), 1);
}

TEST(CursorReport, TheColumnAmongOtherBytes) {
  const struct {
    std::vector<std::string> feeds;
    std::optional<int> column;
    std::string typed;
  } cases[] = {
      {{"\x1b[24;2R"}, 2, ""},
      {{"\x1b[1;3R"}, 3, ""},
      {{"\x1b", "[", "12;", "80", "R"}, 80, ""},
      {{"ab\x1b[3;2Rcd", "\x1b[9;9R"}, 2, "abcd\x1b[9;9R"},  // after the report everything is typed
      {{"\x1b[?62;1c\x1b[0n"}, std::nullopt, ""},           // answers to other questions
      {{"\x1b[1;2;3R\x1b[;2R\x1b[5;R\x1b[5R"}, std::nullopt, ""},
      {{"\x1b[123456;2R\x1b[1;123456R"}, std::nullopt, ""},  // numbers too long
      {{"\x1b[" + std::string(40, '1') + "R", "x"}, std::nullopt, "x"},
      {{"\x1b[1;\r2R", "q"}, std::nullopt, "\r2Rq"},  // broken off by a key
      {{"\x1bx\x1b\x1b[7;2R"}, 2, "x"},
  };
  for (const auto& c : cases) {
    CursorReport r;
    std::string typed;
    for (const std::string& f : c.feeds) typed += r.feed(f);
    EXPECT_EQ(r.column(), c.column) << c.feeds[0];
    EXPECT_EQ(typed, c.typed) << c.feeds[0];
  }
}

// A fake clock whose every sleep of the door gives the test a turn: the
// caller's answer arrives a piece at a time, between the door's reads.
class TurnClock final : public platform::Clock {
 public:
  platform::LocalDateTime local_time() override { return fake_.local_time(); }
  std::int64_t tick_ms() override { return fake_.tick_ms(); }
  void sleep_ms(std::int64_t ms) override {
    fake_.advance_ms(ms);
    if (on_sleep) on_sleep();
  }
  std::function<void()> on_sleep;

 private:
  platform::FakeClock fake_{{1994, 3, 31, 4, 10, 0, 0, 0}};
};

const std::string kOffer = "\xFF\xFB\x01\xFF\xFB\x03";  // the telnet server's WILL ECHO, WILL SUPPRESS-GO-AHEAD
const std::string kProbe = "\r\xC3\xA9\x1b[6n";
const std::string kBlanks = "\r        \r";

TEST(CharsetProbe, TheTerminalsAnswerOverATelnetSocket) {
  const struct {
    const char* what;
    std::vector<std::string> answer;  // one piece for each of the door's reads
    Charset want;
    std::string typed;
  } cases[] = {
      {"UTF-8", {"\x1b[24;2R"}, Charset::utf8, ""},
      {"code page 437", {"\x1b[24;3R"}, Charset::cp437, ""},
      {"no answer", {}, Charset::cp437, ""},
      {"an answer cut in two reads", {"\x1b[2", "4;2R"}, Charset::utf8, ""},
      {"keys typed around it", {"1\x1b[24;", "2R2"}, Charset::utf8, "12"},
      {"garbage", {"\x1b[?62;1c", "x\x1b[1;2;3R", "\x1b[99999999999;2R", "\x1b[;2R", "y\x1b[5;R"}, Charset::cp437,
       "xy"},
  };
  for (const auto& c : cases) {
    testing_support::CallerSocket sock;
    TurnClock clock;
    MemoryScreen screen;
    Door door{clock, screen};
    door.DOORINIT();
    door.v.LOCAL = false;
    door.v.LINE = LineKind::telnet;
    door.v.SOCKET = dup(sock.door);
    ASSERT_TRUE(door.OPENTELNET());
    std::string seen;
    std::size_t next = 0;
    clock.on_sleep = [&] {
      seen += sock.read_now();
      if (seen.find("\x1b[6n") != std::string::npos && next < c.answer.size()) sock.send_now(c.answer[next++]);
    };
    const std::int64_t began = clock.tick_ms();
    door.choose_charset(false);
    EXPECT_EQ(door.v.charset, c.want) << c.what;
    if (c.answer.empty()) {
      EXPECT_GE(clock.tick_ms() - began, kProbeMs) << c.what;
    }
    EXPECT_EQ(next, c.answer.size()) << c.what;  // every piece was read before the door decided
    clock.on_sleep = nullptr;
    seen += sock.read_now();
    EXPECT_EQ(seen, kOffer + kProbe + kBlanks) << c.what;  // nothing of the probe stays on the screen
    std::string typed;
    while (door.REMOTEREADY()) typed.push_back(door.READREMOTE());
    EXPECT_EQ(typed, c.typed) << c.what;
    door.WRITECOLOR(CWHITE, "\xCD\x82");
    door.DRAINOUTPUT();
    EXPECT_EQ(sock.read_now(), c.want == Charset::utf8 ? "\u2550\u00E9" : "\xCD\x82") << c.what;
  }
}

TEST(CharsetProbe, OnlyATelnetSocketOrAnAnsiLineIsAsked) {
  testing_support::Pty pty;
  platform::FakeClock clock{{1994, 3, 31, 4, 10, 0, 0, 0}};
  MemoryScreen screen(true, Charset::cp437);
  Door door{clock, screen, [&](int) { return Line::open_device(pty.slave); }};
  door.DOORINIT();
  door.OPENPORT(1);
  door.choose_charset(false);  // a serial line without ANSI
  EXPECT_EQ(door.v.charset, Charset::cp437);
  EXPECT_EQ(pty.read_all(), "");
  door.v.GRAPHICS = true;  // with ANSI: asked, and no answer
  door.choose_charset(false);
  EXPECT_EQ(pty.read_all(), kProbe + kBlanks);
  door.choose_charset(true);  // the BBS said UTF-8: nothing asked
  EXPECT_EQ(door.v.charset, Charset::utf8);
  EXPECT_EQ(pty.read_all(), "");
  door.LOCALDEFAULTS("No DorInfo1.Def");
  door.choose_charset(true);  // a local sysop's is the local screen's
  EXPECT_EQ(door.v.charset, Charset::cp437);
  door.SHOWSTATUS();
  EXPECT_EQ(screen.row_text(25).substr(47, 13), "Charset=CP437");
}

// A UTF-8 caller on a serial line: whole characters however the line cuts
// the bytes it takes, and a name typed with accents read into code page 437.
TEST(Utf8Caller, WholeCharactersOutAndCodePage437In) {
  testing_support::Pty pty;
  platform::HostClock clock;  // the door really waits for the caller's reads
  MemoryScreen screen;
  Door door{clock, screen, [&](int) { return Line::open_device(pty.slave); }};
  door.DOORINIT();
  door.v.LOCAL = false;
  door.v.TLIMIT = door.v.TLEFT = 60;
  door.OPENPORT(1);
  door.choose_charset(true);
  // Far more than the pty takes at once, in characters of three bytes, so
  // that its writes end inside characters.
  const std::string frame(5000, '\xCD');
  std::string got;
  std::thread caller([&] {
    while (got.size() < frame.size() * 3) {
      const std::string part = pty.read_all(500);
      if (part.empty()) break;
      got += part;
    }
  });
  for (std::size_t at = 0; at < frame.size(); at += 200) door.WRITECOLOR(CWHITE, frame.substr(at, 200));
  door.DRAINOUTPUT();
  caller.join();
  std::string want;
  for (std::size_t i = 0; i < frame.size(); ++i) want += "\u2550";
  EXPECT_EQ(got.size(), want.size());
  EXPECT_TRUE(got == want);
  door.CLEARSCREEN();
  door.DRAINOUTPUT();
  EXPECT_EQ(pty.read_all(), "\x1b[2J");
  pty.type("\xC3\xA9t\xC3\xA9\r");
  EXPECT_EQ(door.INPUTLINE(20), "\x82t\x82");
  door.DRAINOUTPUT();
  EXPECT_EQ(pty.read_all(), "\u00E9t\u00E9");  // the echo in UTF-8
  EXPECT_EQ(screen.row_text(1).substr(0, 3), "\x82t\x82");  // the local screen keeps code page 437
}

}  // namespace
}  // namespace doors
