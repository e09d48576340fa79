// The bounded child that serves requests: answers in order, a request past
// its time or memory bound, a child that dies, and what the child keeps of
// its parent.

#include "platform/shell/worker.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace platform::shell {
namespace {

// "pid" answers the child's process id, "echo X" answers X, "spin" never
// ends, "abort" crashes, "alloc N" asks for N MB and uses them, "reserve N"
// asks for N MB and leaves them untouched (each answering whether it got
// them), "fd N" answers whether descriptor N is open in the child.
std::string serve(std::string_view request) {
  const std::string r(request);
  if (r == "pid") return std::to_string(getpid());
  if (r.rfind("echo ", 0) == 0) return r.substr(5);
  if (r == "spin") {
    volatile unsigned long turns = 0;
    for (;;) turns = turns + 1;
  }
  if (r == "abort") std::abort();
  if (r.rfind("alloc ", 0) == 0 || r.rfind("reserve ", 0) == 0) {
    const bool use = r[0] == 'a';
    const std::size_t bytes = std::stoul(r.substr(r.find(' ') + 1)) << 20;
    try {
      std::unique_ptr<char[]> block(new char[bytes]);
      for (std::size_t i = 0; use && i < bytes; i += 4096) block[i] = 1;
      return "allocated";
    } catch (const std::bad_alloc&) {
      return "refused";
    }
  }
  if (r.rfind("fd ", 0) == 0) return fcntl(std::stoi(r.substr(3)), F_GETFD) >= 0 ? "open" : "closed";
  return "?";
}

constexpr WorkerLimits kLimits{64 << 20, 256 << 20, 300};

TEST(Worker, AnswersComeInTheOrderAskedFromOneChild) {
  Worker w(serve, kLimits);
  w.send("pid");
  for (int i = 0; i < 10; ++i) w.send("echo " + std::to_string(i));
  const Reply first = w.receive();
  ASSERT_EQ(first.outcome, Outcome::answered);
  EXPECT_NE(first.bytes, std::to_string(getpid()));  // served by a child
  for (int i = 0; i < 10; ++i) {
    const Reply r = w.receive();
    EXPECT_EQ(r.outcome, Outcome::answered);
    EXPECT_EQ(r.bytes, std::to_string(i));
  }
  w.send("pid");
  EXPECT_EQ(w.receive().bytes, first.bytes);  // the same child, not one per request
  EXPECT_EQ(w.waiting(), 0u);
}

// A request that never ends, or that kills its child, costs its own
// answer; the requests sent behind it are served by a new child.
TEST(Worker, ARequestPastItsTimeOrOneThatKillsTheChildLosesOnlyItsOwnAnswer) {
  Worker w(serve, kLimits);
  w.send("pid");
  const std::string first_child = w.receive().bytes;
  for (const char* fatal : {"spin", "abort"}) {
    w.send(fatal);
    w.send("echo behind");
    w.send("pid");
    const Reply lost = w.receive();
    EXPECT_EQ(lost.outcome, std::string(fatal) == "spin" ? Outcome::timed_out : Outcome::ended) << fatal;
    EXPECT_TRUE(lost.bytes.empty());
    const Reply behind = w.receive();
    EXPECT_EQ(behind.outcome, Outcome::answered) << fatal;
    EXPECT_EQ(behind.bytes, "behind") << fatal;
    EXPECT_NE(w.receive().bytes, first_child) << fatal;
  }
}

// The bounds are on what a request adds: a modest table is had every time,
// and so is a reservation it leaves untouched (a dictionary filled only as
// it is used); memory used past the bound never is (the child ends), nor an
// address space past its own bound (the allocation fails, or the child ends
// of it where an allocator cannot return a failure).
TEST(Worker, ARequestGetsItsMemoryBoundAndNoMore) {
  Worker w(serve, kLimits);
  struct Case {
    const char* request;
    bool had;
  };
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : {Case{"alloc 16", true}, Case{"reserve 128", true}, Case{"alloc 200", false},
                          Case{"reserve 1024", false}}) {
      w.send(c.request);
      const Reply r = w.receive();
      if (c.had) {
        EXPECT_EQ(r.outcome, Outcome::answered) << c.request;
        EXPECT_EQ(r.bytes, "allocated") << c.request;
      } else {
        EXPECT_TRUE(r.outcome == Outcome::ended || r.bytes == "refused") << c.request << ": " << r.bytes;
      }
    }
  }
}

TEST(Worker, TheChildHoldsNoneOfTheParentsFiles) {
  testing_support::TempDir dir;
  const int fd = open((dir.path() + "/held").c_str(), O_CREAT | O_RDWR, 0600);  // inherited: no O_CLOEXEC
  ASSERT_GE(fd, 0);
  Worker w(serve, kLimits);
  w.send("fd " + std::to_string(fd));
  w.send("fd 2");
  EXPECT_EQ(w.receive().bytes, "closed");
  EXPECT_EQ(w.receive().bytes, "open");  // standard error stays for a report
  close(fd);
}

}  // namespace
}  // namespace platform::shell
