#include "database/group_commit.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "database/description_chain.h"
#include "database/record_io.h"
#include "database/work_mark.h"
#include "tests/support/board.h"
#include "platform/fs/fault_injection.h"
#include "storage/data_file.h"
#include "tests/support/storage_support.h"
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

// A commit reaches every file flushed since the last one, not only the
// file whose flush found the second gone: the sync of the last pending file
// is made to fail, and the commit must come to it.
TEST(GroupCommit, ACommitSyncsEveryPendingFile) {
  testing_support::TempDir dir;
  const char* names[] = {"A.DAT", "B.DAT", "C.DAT"};
  for (bool at_the_end : {true, false}) {
    SCOPED_TRACE(at_the_end ? "sync_all" : "a flush a second later");
    storage::DATAFILE files[3];
    for (int i = 0; i < 3; ++i) storage::MAKEFILE(files[i], dir / names[i], 20);
    platform::FakeClock clock({2026, 12, 20, 0, 12, 0, 0, 0});
    GroupCommit commit(clock);
    for (storage::DATAFILE& f : files) commit.flush(f);
    commit.flush(files[0]);  // pending once, however often flushed
    clock.advance_ms(1000);
    platform::fs::ScopedFault third_sync(platform::fs::FaultOp::sync, EIO, 2);
    storage::FatalError e = testing_support::expect_fatal([&] {
      if (at_the_end) {
        commit.sync_all();
      } else {
        commit.flush(files[1]);
      }
    });
    EXPECT_EQ(e.file_name, dir / names[2]);
    for (storage::DATAFILE& f : files) f = storage::DATAFILE();
  }
  // Once committed, a file is pending no more: the next commit syncs nothing.
  storage::DATAFILE a;
  storage::MAKEFILE(a, dir / "D.DAT", 20);
  platform::FakeClock clock({2026, 12, 20, 0, 12, 0, 0, 0});
  GroupCommit commit(clock);
  commit.flush(a);
  commit.sync_all();
  platform::fs::ScopedFault any_sync(platform::fs::FaultOp::sync, EIO);
  commit.sync_all();
  storage::CLOSEFILE(a);
}

// New files held for their lines: nothing of them is written until the
// held writes run, then each record reaches its own lines, which name it,
// even when a record freed in between made the files take other numbers
// than the lines were written for.
TEST(GroupCommit, HeldFilesReachTheirOwnLinesWhateverNumbersTheyTake) {
  testing_support::Board b;
  b.add_area("A");
  const std::int32_t gone = b.add_file({.name = "GONE.ZIP", .area = "A"});
  b.add_file({.name = "KEPT.ZIP", .area = "A"});
  platform::FakeClock clock({2026, 12, 20, 0, 12, 0, 0, 0});
  GroupCommit commit(clock);
  std::vector<std::pair<std::string, std::int32_t>> added;
  const auto then = [&](const FILEDATATYPE& f, std::int32_t n) { added.emplace_back(f.FILENAM, n); };
  const std::int32_t files_before = storage::FILELEN(b.db().files);
  for (const char* name : {"ONE.ZIP", "TWO.ZIP"}) {
    FILEDATATYPE f;
    f.FILENAM = name;
    f.AREAKEY[0] = "A";
    f.ONLINE = 'Y';
    add_described_file_held(b.db(), f, {std::string(name) + " first", "second line"}, commit, name, then);
  }
  EXPECT_TRUE(commit.holds("ONE.ZIP"));
  EXPECT_TRUE(added.empty());
  storage::DELETEREC(b.db().files, gone);  // the chain changes under the held files
  commit.write_held();
  EXPECT_FALSE(commit.holds("ONE.ZIP"));
  ASSERT_EQ(added.size(), 2u);
  EXPECT_EQ(added[0], (std::pair<std::string, std::int32_t>{"ONE.ZIP", gone}));
  EXPECT_EQ(added[1].second, files_before);
  for (const auto& [name, n] : added) {
    FILEDATATYPE f;
    get_record(b.db().files, n, f);
    EXPECT_EQ(f.FILENAM, name);
    EXPECT_EQ(description_texts(b.db().descs, f.DESCRECNUM), (std::vector<std::string>{name + " first", "second line"}));
    for (std::int32_t d : description_chain(b.db().descs, f.DESCRECNUM)) {
      DESCDATATYPE line;
      get_record(b.db().descs, d, line);
      EXPECT_EQ(line.FILEINFORECNUM, n) << name;
    }
  }
  b.close();
}

// The in-work mark is on the disk before the work it guards: a mark whose
// sync fails is the run-time error report, before anything else is done.
TEST(WorkMark, AMarkThatCannotBeSyncedIsTheRunTimeError) {
  testing_support::TempDir dir;
  testing_support::CatchRunTimeErrors catching;
  platform::fs::ScopedFault sync(platform::fs::FaultOp::sync, EIO);
  try {
    set_work_mark(dir.path(), "TEST");
    ADD_FAILURE() << "the mark was left unsynced";
  } catch (const testing_support::RunTimeErrorThrown& e) {
    EXPECT_EQ(e.error.file, dir / "KAVO.RUN");
  }
}

}  // namespace
}  // namespace database
