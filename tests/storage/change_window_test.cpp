#include "storage/change_window.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "storage/data_file.h"
#include "storage/index_file.h"
#include "storage/page_cache.h"
#include "tests/support/storage_support.h"
#include "tests/support/temp_dir.h"

namespace storage::change_window {
namespace {

using testing_support::TempDir;

// A reader's wait that sleeps a millisecond a time and gives up after `most`.
std::function<bool()> waiting_up_to(int most, int* waited = nullptr) {
  auto left = std::make_shared<int>(most);
  return [left, waited] {
    if (waited) ++*waited;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return --*left > 0;
  };
}

std::string key_of(int n) {
  char text[8];
  std::snprintf(text, sizeof text, "K%05d", n);
  return text;
}

struct Board {
  TempDir dir;
  std::string lock = dir / "LOCK.DAT";
  std::string index = dir / "NAMES.IDX";
  Board() { testing_support::write_file(lock, "the database's first record file"); }
};

// A writer's window opens with its first write and closes at its next
// rest; a reader waits while it is open, and behind a writer waiting to
// come in.
TEST(ChangeWindow, AReaderWaitsForAnOpenWindowAndForAWaitingWriter) {
  Board b;
  Reader reader(b.lock);
  {
    Writer writer(b.lock);
    // A record written leaves nothing pending: the window closes with it.
    DATAFILE f;
    MAKEFILE(f, b.dir / "REC.DAT", 20);
    char record[20] = "a record";
    PUTREC(f, 1, record);
    EXPECT_FALSE(window_open());
    // A key in a page not yet written is pending until its index closes:
    // the next write opens a window that stays open until then. (Nothing
    // on disk changed before that write, so no window was needed.)
    INDEXFILE ix;
    MAKEINDEX(ix, b.index, 6, false);
    std::string key = "KEY";
    ADDKEY(ix, 1, key);
    EXPECT_FALSE(window_open());
    PUTREC(f, 2, record);
    EXPECT_TRUE(window_open());
    int waited = 0;
    EXPECT_FALSE(reader.enter(waiting_up_to(5, &waited)));
    EXPECT_EQ(waited, 5);
    FLUSHFILE(f);  // a rest of another file: the key is still pending
    EXPECT_TRUE(window_open());
    CLOSEINDEX(ix);
    EXPECT_FALSE(window_open());
    ASSERT_TRUE(reader.enter(waiting_up_to(1)));
    reader.leave();
    // A caller's change of several operations is one window.
    {
      const Operation change;
      PUTREC(f, 1, record);
      PUTREC(f, 2, record);
      EXPECT_TRUE(window_open());
    }
    EXPECT_FALSE(window_open());
    CLOSEFILE(f);
  }
  // Another writer waiting for the readers inside: a new reader waits too.
  platform::Result<platform::fs::RangeLock> opened = platform::fs::RangeLock::open(b.lock, platform::fs::LockKind::shared);
  ASSERT_TRUE(opened.ok());
  platform::fs::RangeLock waiting = std::move(opened).value();
  ASSERT_TRUE(waiting.try_lock(kWriterWaitsByte, platform::fs::LockKind::shared).value());
  EXPECT_FALSE(reader.enter(waiting_up_to(3)));
  ASSERT_TRUE(waiting.unlock(kWriterWaitsByte).ok());
  EXPECT_TRUE(reader.enter(waiting_up_to(1)));
}

TEST(ChangeWindow, WithoutAWriterOrALockFileNothingWaits) {
  Board b;
  DATAFILE f;
  MAKEFILE(f, b.dir / "REC.DAT", 20);
  EXPECT_FALSE(window_open());  // no writer in this process
  CLOSEFILE(f);
  Reader nowhere(b.dir / "NONE.DAT");
  EXPECT_TRUE(nowhere.enter(waiting_up_to(1)));
}

// A writer that fills an index through a long run (pages held, no rest)
// lets a waiting reader in between two keys, after writing what the cache
// holds: the reader finds a whole tree on disk with exactly the keys added
// so far, and the writer goes on after the reader has left.
// An index whose pages have all reached the disk (taken from the cache for
// another index's) but whose root moved in a split is no rest: its header
// still names the old root, so the window stays open until the root is
// written.
TEST(ChangeWindow, AnIndexWhoseRootMovedIsPendingWhenAllItsPagesAreWritten) {
  Board b;
  Writer writer(b.lock);
  INDEXFILE moved;
  MAKEINDEX(moved, b.index, 6, false);
  for (int i = 0; i < 100; ++i) {  // more than a page: the root splits
    std::string k = key_of(i);
    ADDKEY(moved, i + 1, k);
  }
  INDEXFILE other;
  MAKEINDEX(other, b.dir / "OTHER.IDX", 6, false);
  for (int i = 0; i < 3000; ++i) {  // its pages take every buffer
    std::string k = key_of(i);
    ADDKEY(other, i + 1, k);
  }
  CLOSEINDEX(other);
  ASSERT_FALSE(page_cache::shared_pages_pending());
  EXPECT_TRUE(window_open());
  CLOSEINDEX(moved);
  EXPECT_FALSE(window_open());
  EXPECT_EQ(testing_support::check_index_file(b.index, 6, false).items.size(), 100u);
}

TEST(ChangeWindow, ALongRunLetsAWaitingReaderInBetweenOperationsWithTheTreeWhole) {
  Board b;
  std::vector<int> order(40000);
  for (int i = 0; i < static_cast<int>(order.size()); ++i) order[static_cast<std::size_t>(i)] = i;
  std::shuffle(order.begin(), order.end(), std::mt19937(7));

  Writer writer(b.lock);
  page_cache::HoldPages hold;
  INDEXFILE ix;
  MAKEINDEX(ix, b.index, 6, false);
  std::size_t added = 0;
  for (; added < 300; ++added) {
    std::string k = key_of(order[added]);
    ADDKEY(ix, order[added] + 1, k);
  }
  // A record written meanwhile opens the window; the held pages keep it open.
  DATAFILE records;
  MAKEFILE(records, b.dir / "REC.DAT", 20);
  char record[20] = "a record";
  PUTREC(records, 1, record);
  ASSERT_TRUE(window_open());

  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t child = fork();
  if (child == 0) {
    close(report[0]);
    Reader reader(b.lock);
    const bool entered = reader.enter(waiting_up_to(20000));
    const testing_support::TreeReport t = testing_support::check_index_file(b.index, 6, false);
    std::string keys;
    for (const testing_support::IndexItem& item : t.items) keys += item.key + "\n";
    testing_support::write_file(b.dir / "seen.txt", keys);
    const std::string line = (entered ? "in " : "out ") + std::to_string(t.errors.size()) + "\n";
    // Stays inside a moment: the writer must wait meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    reader.leave();
    _exit(write(report[1], line.data(), line.size()) == static_cast<ssize_t>(line.size()) ? 0 : 1);
  }
  close(report[1]);
  // Once the reader waits, the writer goes on with its keys.
  platform::fs::RangeLock probe = platform::fs::RangeLock::open(b.lock, platform::fs::LockKind::exclusive).value();
  for (int ms = 0; !probe.held_by_another(kReaderWaitsByte, platform::fs::LockKind::exclusive).value(); ++ms) {
    ASSERT_LT(ms, 10000) << "the reader never waited";
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  pollfd p{report[0], POLLIN, 0};
  while (added < order.size() && poll(&p, 1, 0) == 0) {
    std::string k = key_of(order[added]);
    ADDKEY(ix, order[added] + 1, k);
    ++added;
  }
  CLOSEINDEX(ix);  // (had the reader not come in, this rest would let it in now)
  CLOSEFILE(records);
  char text[64] = {};
  ASSERT_GT(read(report[0], text, sizeof text - 1), 0);
  close(report[0]);
  waitpid(child, nullptr, 0);
  EXPECT_STREQ(text, "in 0\n");
  // The keys on disk were those of the first keys added, in number at least
  // the 300 before the reader started, and fewer than the writer added (the
  // reader came in before the end; keys added in the cache meanwhile wait
  // for the writer's next write, which waits for the reader).
  std::set<std::string> seen;
  std::istringstream lines(testing_support::read_file(b.dir / "seen.txt"));
  for (std::string k; std::getline(lines, k);) seen.insert(k);
  ASSERT_GE(seen.size(), 300u);
  EXPECT_LT(seen.size(), added);
  std::set<std::string> first;
  for (std::size_t i = 0; i < seen.size(); ++i) first.insert(key_of(order[i]));
  EXPECT_EQ(seen, first);
  EXPECT_FALSE(window_open());
  EXPECT_EQ(testing_support::check_index_file(b.index, 6, false).items.size(), added);
}

}  // namespace
}  // namespace storage::change_window
