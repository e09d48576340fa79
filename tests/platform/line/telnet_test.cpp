/*
 * Checks how TelnetFilter answers option negotiation and keeps it out of the data. The negotiation
 * tests take the opening offers first, then pass raw bytes to input(), which returns the data and
 * adds any answer to the caller's replies string. The filter carries state from call to call: what
 * is agreed or already refused, and where in a sequence the last read stopped. opening() has to
 * come before input(), so that the client's DO for echo counts as consent to an offer and gets no
 * answer.
 */
#include "platform/line/telnet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::line {
namespace {

// Built code by code, so a 0 stays in the string instead of ending it, and values above 127 fit
// through the cast.
std::string bytes(std::initializer_list<int> codes) {
  std::string s;
  for (int c : codes) s.push_back(static_cast<char>(c));
  return s;
}

constexpr int IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240, NOP = 241;
constexpr int ECHO = 1, SGA = 3, TTYPE = 24, NAWS = 31;

TEST(Telnet, TheServerOffersToEchoAndToSuppressGoAhead) {
  TelnetFilter t;
  EXPECT_EQ(t.opening(), bytes({IAC, WILL, ECHO, IAC, WILL, SGA}));
}

// What the client sends, what the door reads of it, what the server answers.
TEST(Telnet, NegotiationIsAnsweredOnceAndNeverReachesTheDoor) {
  struct Case {
    std::string what, in, data, replies;
  };
  // In the echo row the first DO consents to the opening offer, the first DONT draws WONT, the
  // second changes nothing and the last DO draws WILL: four requests, two replies. In the
  // subnegotiation row the doubled 255 is part of the block and must not end it; only IAC SE does.
  const std::vector<Case> cases = {
      {"agreed already", bytes({IAC, DO, ECHO, IAC, DO, SGA}), "", ""},
      {"an option it lacks", bytes({IAC, DO, TTYPE}), "", bytes({IAC, WONT, TTYPE})},
      {"the client's offers", bytes({IAC, WILL, NAWS, IAC, WILL, SGA}), "", bytes({IAC, DONT, NAWS, IAC, DO, SGA})},
      {"echo agreed, taken back twice, asked for again",
       bytes({IAC, DO, ECHO, IAC, DONT, ECHO, IAC, DONT, ECHO, IAC, DO, ECHO}), "",
       bytes({IAC, WONT, ECHO, IAC, WILL, ECHO})},
      {"the offer to echo refused", bytes({IAC, DONT, ECHO, IAC, DONT, ECHO}), "", ""},
      {"the client stops what it never started", bytes({IAC, WONT, NAWS, IAC, DONT, TTYPE}), "", ""},
      {"go-ahead suppressed, then not", bytes({IAC, WILL, SGA, IAC, WILL, SGA, IAC, WONT, SGA, IAC, WONT, SGA}), "",
       bytes({IAC, DO, SGA, IAC, DONT, SGA})},
      {"subnegotiation and commands", "a" + bytes({IAC, SB, NAWS, 0, 80, IAC, IAC, 0, 25, IAC, SE, IAC, NOP}) + "b", "ab",
       ""},
      {"a doubled 255 is data", bytes({'x', IAC, IAC, 'y'}), bytes({'x', IAC, 'y'}), ""},
      {"CR NUL and CR LF are one Enter", "1\r" + std::string(1, '\0') + "2\r\n3\r\r4", "1\r2\r3\r\r4", ""},
  };
  for (const Case& c : cases) {
    // A new filter for each case, since options agreed in one would change the answers in the
    // next.
    TelnetFilter t;
    (void)t.opening();
    std::string replies;
    EXPECT_EQ(t.input(c.in, replies), c.data) << c.what;
    EXPECT_EQ(replies, c.replies) << c.what;
  }
}

// A peer that asks again and again for what was refused (or for what it
// has) is answered once: answering each request would let it make the
// server send without end.
TEST(Telnet, ARepeatedRequestIsAnsweredOnce) {
  struct Case {
    std::string what, request, answer;
  };
  const std::vector<Case> cases = {
      {"an option the server lacks", bytes({IAC, DO, TTYPE}), bytes({IAC, WONT, TTYPE})},
      {"an option the client offers", bytes({IAC, WILL, NAWS}), bytes({IAC, DONT, NAWS})},
      {"an option agreed", bytes({IAC, DO, ECHO}), ""},
  };
  for (const Case& c : cases) {
    TelnetFilter t;
    (void)t.opening();
    std::string replies;
    // replies is shared by all the rounds, so a second answer in any of them would show in the
    // comparison below.
    for (int i = 0; i < 1000; ++i) EXPECT_EQ(t.input(c.request, replies), "") << c.what;
    EXPECT_EQ(replies, c.answer) << c.what;
  }
}

TEST(Telnet, ASequenceCutBetweenReadsIsFinishedByTheNext) {
  TelnetFilter t;
  (void)t.opening();
  const std::string in = "ab\r" + bytes({0, IAC, DO, TTYPE, IAC, SB, 24, 1, IAC, SE}) + "cd";
  std::string data, replies;
  // One byte to a call puts a cut at every place, even between CR and its NUL, and inside the
  // subnegotiation.
  for (char c : in) data += t.input(std::string(1, c), replies);
  EXPECT_EQ(data, "ab\rcd");
  EXPECT_EQ(replies, bytes({IAC, WONT, TTYPE}));
}

TEST(Telnet, TheByte255IsDoubledInWhatIsSent) {
  EXPECT_EQ(TelnetFilter::escape(bytes({'a', IAC, 'b', IAC, IAC})), bytes({'a', IAC, IAC, 'b', IAC, IAC, IAC, IAC}));
  // Only 255 is doubled; escape sequences and other high bytes pass unchanged.
  EXPECT_EQ(TelnetFilter::escape("\x1b[1;31m\xC9\xCD"), "\x1b[1;31m\xC9\xCD");
}

}  // namespace
}  // namespace platform::line
