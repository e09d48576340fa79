// The door layer over a pty (the test is the caller on the master side) and
// over a telnet socket; the local screen is a memory screen, and the clock
// is a fake one that the door's own waits move on.

#include "doors/door.h"

#include <gtest/gtest.h>

#include <string>

#include <sys/socket.h>
#include <unistd.h>

#include "tests/support/pty.h"

namespace doors {
namespace {

using platform::line::Line;
using platform::line::MemoryScreen;

class DoorOnPty : public ::testing::Test {
 protected:
  void start(bool graphics, int hour = 10, int minute = 0) {
    clock.set({1994, 3, 31, 4, hour, minute, 30, 0});
    door.DOORINIT();
    door.v.LOCAL = false;
    door.v.GRAPHICS = graphics;
    door.v.BBSGRAPHICS = true;
    door.v.TLIMIT = door.v.TLEFT = 60;
    door.v.ONTIME = door.GET_MINS();
    door.OPENPORT(1);
  }
  std::string sent() {
    door.DRAINOUTPUT();
    return pty.read_all();
  }

  testing_support::Pty pty;
  platform::FakeClock clock{{1994, 3, 31, 4, 10, 0, 0, 0}};
  MemoryScreen screen;
  Door door{clock, screen, [this](int) { return Line::open_device(pty.slave); }};
};

TEST_F(DoorOnPty, AnsiGoesOnlyToACallerWhoHasItAndOnlyWhenTheColourChanges) {
  start(true);
  door.WRITECOLOR(CWHITE, "w");  // the colour a door starts in: nothing to send
  door.WRITECOLOR(CRED, "a");
  door.WRITECOLOR(CRED, "b");
  door.WRITELNCOLOR(CBLUE, "c");
  door.CLEARSCREEN();
  door.WRITECOLOR(CBLACK, "d");
  EXPECT_EQ(sent(), "w\x1b[1;31mab\x1b[1;34mc\r\n\x1b[1;30m\x1b[2Jd");
  door.SHOWSTATUS();  // the status lines make the next colour go out again
  door.WRITECOLOR(CBLACK, "e");
  EXPECT_EQ(sent(), "\x1b[1;30me");
  EXPECT_EQ(screen.row_text(1).substr(0, 2), "de");  // never a sequence on the local screen
  EXPECT_EQ(screen.attribute(1, 1), 0x00);

  door.v.GRAPHICS = false;
  door.WRITECOLOR(CRED, "a");
  door.WRITELNCOLOR(CYELLOW, "b");
  door.CLEARSCREEN();
  EXPECT_EQ(sent(), "ab\r\n\x1b[2J");
}

TEST_F(DoorOnPty, CtrlSHoldsTheOutputUntilTheNextKeyWhichIsNoInput) {
  start(false);
  pty.type("\x13");
  EXPECT_FALSE(door.REMOTEREADY());
  door.SENDTEXT("held");
  EXPECT_EQ(pty.read_all(), "");
  pty.type("x");
  EXPECT_EQ(sent(), "held");
  EXPECT_FALSE(door.REMOTEREADY());  // the key that went on is not taken as input
}

// One Ctrl-S and then silence: the held output waits no longer than the
// caller's time, or the input limit, would let a prompt wait.
TEST_F(DoorOnPty, CtrlSThenSilenceEndsTheDoorAtTheTimeLimitAndAtTheInputLimit) {
  struct Case {
    int call_minutes;
    int waited_minutes;
    std::string message;
  };
  for (const Case& c : {Case{2, 2, "\r\nTime limit exceeded!\r\n\r\n"},
                        Case{60, 5, "\r\nInput Time limit exceeded!\r\n\r\n"}}) {
    start(false);
    door.v.TLIMIT = door.v.TLEFT = c.call_minutes;
    door.v.ON_INPUT_TIME = door.GET_MINS();
    pty.type("\x13");
    EXPECT_FALSE(door.REMOTEREADY());
    const int began = door.GET_MINS();
    door.SENDTEXT(std::string(400, 'x'));  // more than the ring holds: the door waits for the line
    EXPECT_TRUE(door.v.DUMP_USER) << c.message;
    EXPECT_EQ(door.GET_MINS() - began, c.waited_minutes) << c.message;
    // The held listing is dropped; the door's last words pass the Ctrl-S.
    EXPECT_EQ(sent(), c.message);
    door.CLOSEPORT();
    door.v.DUMP_USER = false;
  }
}

// The door ends while the caller holds its last words with Ctrl-S: they are
// dropped at once, whatever ended it.
TEST_F(DoorOnPty, WhatACtrlSHoldsAtTheEndIsDropped) {
  start(false);
  pty.type("\x13");
  EXPECT_FALSE(door.REMOTEREADY());
  door.SENDTEXT("goodbye");
  const std::int64_t began = clock.tick_ms();
  door.CLOSEPORT();
  EXPECT_LE(clock.tick_ms() - began, 10);
  EXPECT_EQ(pty.read_all(), "");
}

TEST_F(DoorOnPty, CtrlKDropsTheOutputAndAnswersThePrompt) {
  start(false);
  pty.type("\x13");
  EXPECT_FALSE(door.REMOTEREADY());
  door.SENDTEXT("dropped");
  EXPECT_GT(door.tx_queue().COUNT, 0);
  pty.type("\x0b\x0b");  // the first goes on after the Ctrl-S, the second cancels
  EXPECT_EQ(door.INPUTLINE(0), "");
  EXPECT_EQ(door.tx_queue().COUNT, 0);
  EXPECT_EQ(pty.read_all(), "");
}

TEST_F(DoorOnPty, AFullReceiveRingDropsWhatComes) {
  start(false);
  pty.type(std::string(QUEUE_SIZE, 'a') + std::string(100, 'b'));
  clock.sleep_ms(1);
  int taken = 0;
  for (int i = 0; i < 20; ++i) {
    while (door.REMOTEREADY()) {
      EXPECT_EQ(door.READREMOTE(), 'a');
      ++taken;
    }
    if (taken == QUEUE_SIZE) break;
  }
  EXPECT_EQ(taken, QUEUE_SIZE);
}

TEST_F(DoorOnPty, TypingIsEchoedBoundedAndEdited) {
  start(false);
  pty.type("ab\x08" "cdefgh\r");
  EXPECT_EQ(door.INPUTLINE(4), "acde");
  EXPECT_EQ(pty.read_all(), "ab\b \bcde");
  pty.type("\rx3q");
  EXPECT_EQ(door.INPUTCHOICE("12Qq"), "q");  // Enter and keys outside the choice are ignored
  EXPECT_EQ(pty.read_all(), "q");
  pty.type("\x03");
  EXPECT_EQ(door.INPUTLINE(10), std::string(1, CARRIER_LOST));
  EXPECT_TRUE(door.v.DUMP_USER);
  EXPECT_EQ(door.INPUTLINE(10), std::string(1, CARRIER_LOST));  // at once, once ending
}

// Started two minutes before midnight, so the minutes wrap on the way.
TEST_F(DoorOnPty, AnIdleCallerHearsBellsAtThreeAndFourMinutesAndIsLetGoAtFive) {
  start(false, 23, 58);
  EXPECT_EQ(door.INPUTLINE(10), std::string(1, CARRIER_LOST));
  EXPECT_EQ(clock.local_time().hour * 60 + clock.local_time().minute, 3);  // 00:03 is five minutes on
  const std::string out = pty.read_all();
  EXPECT_EQ(out, std::string(20, '\a') + "\r\nInput Time limit exceeded!\r\n\r\n");
  EXPECT_EQ(screen.bells(), 20);
  EXPECT_TRUE(door.v.DUMP_USER);
}

TEST_F(DoorOnPty, TheCallersMinutesRunOutEvenDuringALongListing) {
  start(true);
  door.v.TLIMIT = door.v.TLEFT = 10;
  door.WRITECOLOR(CGREEN, "listing");
  clock.advance_ms(10 * 60 * 1000);  // the listing took ten minutes
  EXPECT_EQ(door.INPUTLINE(0), std::string(1, CARRIER_LOST));
  EXPECT_EQ(sent(), "\x1b[1;32mlisting\x1b[1;31m\r\nTime limit exceeded!\r\n\r\n");
  EXPECT_EQ(door.v.TLEFT, 0);
}

TEST_F(DoorOnPty, ALostCarrierEndsTheDoor) {
  start(false);
  pty.hang_up();
  ::close(pty.held);
  pty.held = -1;
  EXPECT_EQ(door.INPUTLINE(5), std::string(1, CARRIER_LOST));
  EXPECT_TRUE(door.v.DUMP_USER);
  EXPECT_NE(screen.row_text(2).find("Carrier lost!"), std::string::npos);
}

TEST_F(DoorOnPty, AltHSendsLineNoiseThenHangsUp) {
  start(false);
  screen.push_key({0, 35});
  EXPECT_EQ(door.INPUTLINE(5), std::string(1, CARRIER_LOST));
  const std::string noise = pty.read_all();
  ASSERT_EQ(noise.size(), 166u);
  for (char c : noise) {
    const auto u = static_cast<unsigned char>(c);
    EXPECT_TRUE(u >= 1 && u <= 249) << int(u);
  }
  EXPECT_TRUE(door.v.DUMP_USER);
}

TEST_F(DoorOnPty, TheStatusLinesOfALocalSysop) {
  start(false);
  door.LOCALDEFAULTS("No ExitInfo.BBS");
  door.choose_charset(false);  // a local sysop's is the local screen's
  door.SHOWSTATUS();
  std::string row24(80, ' '), row25(80, ' ');
  row24.replace(0, 5, "Sysop");
  row24.replace(30, 11, "Level=32000");
  row24.replace(44, 6, "Baud=0");
  row24.replace(61, 12, "Graphics=Off");
  row25.replace(0, 22, "Local, No ExitInfo.BBS");
  row25.replace(30, 14, "Min's Left=150");
  row25.replace(47, 13, "Charset=UTF-8");
  row25.replace(61, 13, "Alt-H= Hangup");
  EXPECT_EQ(screen.row_text(24), row24);
  EXPECT_EQ(screen.row_text(25), row25);
  EXPECT_EQ(screen.attribute(24, 1), 0x78);  // dark grey on light grey
  door.WRITECOLOR(CGREEN, "local only");
  EXPECT_EQ(pty.read_all(), "");  // a local door sends nothing
  clock.advance_ms(200 * 60 * 1000);
  door.CHECKCALLTIME();
  EXPECT_FALSE(door.v.DUMP_USER);  // and no time limit ends it
}

// Output beyond the 23 rows of the window scrolls the window only: the
// status rows stay, and the last lines written are at its foot.
TEST_F(DoorOnPty, OutputPastTheWindowLeavesTheStatusLines) {
  start(false);
  door.SHOWSTATUS();
  const std::string row24 = screen.row_text(24), row25 = screen.row_text(25);
  ASSERT_NE(row24.find("Level="), std::string::npos);
  for (int i = 1; i <= 30; ++i) door.WRITELNCOLOR(CGREEN, "line " + std::to_string(i));
  EXPECT_EQ(screen.row_text(24), row24);
  EXPECT_EQ(screen.row_text(25), row25);
  EXPECT_EQ(screen.row_text(22).substr(0, 8), "line 30 ");
  EXPECT_EQ(screen.row_text(1).substr(0, 8), "line 9  ");
}

// A telnet caller whose client stops reading: no Ctrl-S, the socket just
// fills and takes nothing more. The door stands for the board's node, so
// its limits must run on while it waits for the line.
class DoorOnStuckSocket : public ::testing::Test {
 protected:
  void start(int call_minutes) {
    door.DOORINIT();
    door.v.LOCAL = false;
    door.v.TLIMIT = door.v.TLEFT = call_minutes;
    door.OPENPORT(1);
  }
  bool screen_shows(const std::string& text) const {
    for (int row = 1; row <= 23; ++row) {
      if (screen.row_text(row).find(text) != std::string::npos) return true;
    }
    return false;
  }
  // Fills the socket towards the caller, as a long listing the caller does
  // not read does.
  void fill_the_socket() {
    const std::string junk(4096, 'j');
    while (send(sock.door, junk.data(), junk.size(), MSG_DONTWAIT) > 0) {
    }
  }

  testing_support::CallerSocket sock{true};
  platform::FakeClock clock{{1994, 3, 31, 4, 10, 0, 0, 0}};
  MemoryScreen screen;
  Door door{clock, screen, [this](int) { return Line::open_telnet_socket(dup(sock.door)); }};
};

TEST_F(DoorOnStuckSocket, TheCallersTimeAndTheInputLimitRunWhileTheDoorWaitsForTheLine) {
  struct Case {
    int call_minutes, waited_minutes;
    std::string message;
  };
  for (const Case& c : {Case{2, 2, "Time limit exceeded!"}, Case{60, 5, "Input Time limit exceeded!"}}) {
    start(c.call_minutes);
    const int began = door.GET_MINS();
    for (int i = 0; i < 100000 && !door.v.DUMP_USER; ++i) door.WRITELNCOLOR(CGREEN, "a line of a long listing");
    EXPECT_TRUE(door.v.DUMP_USER) << c.message;
    EXPECT_EQ(door.GET_MINS() - began, c.waited_minutes) << c.message;
    EXPECT_TRUE(screen_shows(c.message)) << c.message;
    // The message cannot reach the caller either: the door gives up on it
    // after a goodbye's wait and gives the node back.
    const std::int64_t closing = clock.tick_ms();
    door.CLOSEPORT();
    EXPECT_LE(clock.tick_ms() - closing, 10 * 1000 + 10) << c.message;
    EXPECT_EQ(door.tx_queue().COUNT, 0) << c.message;
    EXPECT_FALSE(sock.door_end_non_blocking()) << c.message;
  }
}

// The door ends by itself (the caller chose to quit, or the sysop hung up)
// with its last words in a socket that takes nothing: they wait no longer
// than a goodbye, not until the input limit.
TEST_F(DoorOnStuckSocket, TheLastWordsOfADoorWaitNoLongerThanAGoodbye) {
  start(60);
  fill_the_socket();
  door.WRITELNCOLOR(CGREEN, "Thanks for calling");
  std::int64_t began = clock.tick_ms();
  door.CLOSEPORT();
  EXPECT_LE(clock.tick_ms() - began, 10 * 1000 + 10);
  EXPECT_FALSE(door.v.DUMP_USER);  // it ended as it meant to, not at a limit
  EXPECT_FALSE(screen_shows("limit exceeded"));

  start(60);
  screen.push_key({0, 35});  // Alt-H: the line noise goes into the full socket
  began = clock.tick_ms();
  EXPECT_EQ(door.INPUTLINE(5), std::string(1, CARRIER_LOST));
  EXPECT_LE(clock.tick_ms() - began, 10 * 1000 + 2 * 500 + 10);  // the goodbye and the two pauses
  EXPECT_TRUE(door.v.DUMP_USER);
}

}  // namespace
}  // namespace doors
