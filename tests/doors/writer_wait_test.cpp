#include "doors/writer_wait.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace doors {
namespace {

// A wait on a clock the test moves: silent at first, the notice once after
// a second, the apology and the end at thirty; a new wait starts afresh.
TEST(WriterWait, TellsOnceAfterASecondAndGivesUpAtThirty) {
  platform::FakeClock clock({2027, 1, 4, 1, 12, 0, 0, 0});
  WriterWait wait(clock);
  std::vector<std::string> said;
  const auto say = [&](std::string_view line) { said.emplace_back(line); };
  EXPECT_TRUE(wait.next(true, say));
  clock.advance_ms(kWaitNoticeMs - 1);
  EXPECT_TRUE(wait.next(false, say));
  EXPECT_EQ(said, std::vector<std::string>{});
  clock.advance_ms(1);
  EXPECT_TRUE(wait.next(false, say));
  clock.advance_ms(10000);
  EXPECT_TRUE(wait.next(false, say));
  EXPECT_EQ(said, std::vector<std::string>{std::string(kWaitNotice)});
  clock.advance_ms(kWaitMostMs - kWaitNoticeMs - 10000);
  EXPECT_FALSE(wait.next(false, say));
  EXPECT_EQ(said, (std::vector<std::string>{std::string(kWaitNotice), std::string(kWaitGivenUp)}));
  said.clear();
  EXPECT_TRUE(wait.next(true, say));  // the next search's wait
  clock.advance_ms(kWaitNoticeMs);
  EXPECT_TRUE(wait.next(false, say));
  EXPECT_EQ(said, std::vector<std::string>{std::string(kWaitNotice)});
}

}  // namespace
}  // namespace doors
