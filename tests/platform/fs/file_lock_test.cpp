/*
 * Checks a lock file between two real processes: a forked child takes the lock, the parent sees it
 * as holder and fails to get it, then kills it and takes over. A pipe orders the two sides, so the
 * parent does not look before the child has tried. The holder may write a line of text into the
 * file.
 */
#include "platform/fs/file_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/temp_dir.h"

namespace platform::fs {
namespace {

using testing_support::read_file;
using testing_support::TempDir;

// A child process that takes the lock, says so through a pipe, then waits
// to be killed.
pid_t child_holding(const std::string& path) {
  int ready[2];
  EXPECT_EQ(pipe(ready), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    close(ready[0]);
    Result<FileLock> l = FileLock::try_lock(path);
    const char held = l.ok() && l.value().held() ? 'y' : 'n';
    // _exit leaves without running the exit handlers and stdio buffers copied from the test
    // process by fork.
    if (write(ready[1], &held, 1) != 1) _exit(1);
    pause();
    _exit(0);
  }
  // With the parent's write end closed, a child that dies early gives end of file on the read
  // below instead of a wait without end.
  close(ready[1]);
  char held = 0;
  EXPECT_EQ(read(ready[0], &held, 1), 1);
  close(ready[0]);
  EXPECT_EQ(held, 'y');
  return pid;
}

TEST(FileLock, AnotherProcessWaitsUntilTheHolderIsKilled) {
  TempDir dir;
  const std::string path = dir / "KAVO.LCK";
  EXPECT_EQ(lock_holder(path).value(), 0);  // no file yet
  const pid_t holder = child_holding(path);
  EXPECT_EQ(lock_holder(path).value(), holder);
  Result<FileLock> mine = FileLock::try_lock(path);
  // A lock held by another process is a normal answer, not an error: the result is ok but held()
  // is false.
  ASSERT_TRUE(mine.ok());
  EXPECT_FALSE(mine.value().held());

  kill(holder, SIGKILL);
  // kill only sends the signal; waiting for the child makes sure it is gone, and its lock with it,
  // before the next lookup.
  waitpid(holder, nullptr, 0);
  EXPECT_EQ(lock_holder(path).value(), 0);
  Result<FileLock> again = FileLock::try_lock(path);
  ASSERT_TRUE(again.ok());
  FileLock taken = std::move(again).value();
  ASSERT_TRUE(taken.held());
  ASSERT_TRUE(taken.describe("KAVOBAT started\r\n").ok());
  // The second text is three bytes shorter, so a rewrite without cutting the file would leave a
  // tail of the first.
  ASSERT_TRUE(taken.describe("KAVO started\r\n").ok());  // replaces, never appends
  EXPECT_EQ(read_file(path), "KAVO started\r\n");
}

TEST(FileLock, AFileThatCannotBeMadeIsAnError) {
  TempDir dir;
  EXPECT_FALSE(FileLock::try_lock(dir / "no-such-dir/KAVO.LCK").ok());
}

}  // namespace
}  // namespace platform::fs
