#include "database/group_commit.h"

#include <gtest/gtest.h>

#include "storage/data_file.h"
#include "tests/support/temp_dir.h"

namespace database {
namespace {

TEST(GroupCommit, CommitsAtMostOnceASecondAndAlwaysAtTheEnd) {
  testing_support::TempDir dir;
  storage::DATAFILE a, b;
  storage::MAKEFILE(a, dir / "A.DAT", 20);
  storage::MAKEFILE(b, dir / "B.DAT", 20);
  platform::FakeClock clock({2026, 12, 20, 0, 12, 0, 0, 0});
  GroupCommit commit(clock);
  for (int i = 0; i < 50; ++i) {
    commit.flush(a);
    commit.flush(b);
    clock.advance_ms(10);
  }
  EXPECT_EQ(commit.commits(), 0);  // half a second: no commit yet
  clock.advance_ms(600);
  commit.flush(a);
  EXPECT_EQ(commit.commits(), 1);  // a second since the start: both files committed together
  commit.flush(b);
  EXPECT_EQ(commit.commits(), 1);
  commit.sync_all();
  EXPECT_EQ(commit.commits(), 2);
  commit.sync_all();  // nothing pending
  EXPECT_EQ(commit.commits(), 2);
  storage::CLOSEFILE(a);
  storage::CLOSEFILE(b);
}

}  // namespace
}  // namespace database
