#include "platform/fs/directory_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "tests/support/temp_dir.h"

namespace platform::fs {
namespace {

using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;
namespace stdfs = std::filesystem;

// Runs `body` in a child process and gives back the byte it reports
// through a pipe.
char in_child(const std::function<char()>& body) {
  int pipe_fds[2];
  EXPECT_EQ(pipe(pipe_fds), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipe_fds[0]);
    const char c = body();
    _exit(write(pipe_fds[1], &c, 1) == 1 ? 0 : 1);
  }
  close(pipe_fds[1]);
  char got = 0;
  EXPECT_EQ(read(pipe_fds[0], &got, 1), 1);
  close(pipe_fds[0]);
  waitpid(pid, nullptr, 0);
  return got;
}

// Whether another process could take the lock now.
bool free_for_another(const std::string& dir) {
  return in_child([&] {
           Result<DirectoryLock> l = DirectoryLock::try_lock(dir);
           return l.ok() && l.value().held() ? 'y' : 'n';
         }) == 'y';
}

// A child that takes the lock, says so, then waits to be killed.
pid_t child_holding(const std::string& dir) {
  int ready[2];
  EXPECT_EQ(pipe(ready), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    close(ready[0]);
    Result<DirectoryLock> l = DirectoryLock::try_lock(dir);
    const char held = l.ok() && l.value().held() ? 'y' : 'n';
    if (write(ready[1], &held, 1) != 1) _exit(1);
    pause();
    _exit(0);
  }
  close(ready[1]);
  char held = 0;
  EXPECT_EQ(read(ready[0], &held, 1), 1);
  close(ready[0]);
  EXPECT_EQ(held, 'y');
  return pid;
}

TEST(DirectoryLock, AnotherHolderWaitsUntilTheHolderIsKilledAndIsNamedMeanwhile) {
  TempDir dir;
  EXPECT_EQ(directory_lock_holder(dir.path()).value(), 0);
  const pid_t holder = child_holding(dir.path());
  EXPECT_EQ(directory_lock_holder(dir.path()).value(), holder);
  Result<DirectoryLock> mine = DirectoryLock::try_lock(dir.path());
  ASSERT_TRUE(mine.ok());
  EXPECT_FALSE(mine.value().held());

  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  EXPECT_EQ(directory_lock_holder(dir.path()).value(), 0);
  Result<DirectoryLock> again = DirectoryLock::try_lock(dir.path());
  ASSERT_TRUE(again.ok());
  DirectoryLock taken = std::move(again).value();
  ASSERT_TRUE(taken.held());
  // Held inside this process too: a second taking here fails as well.
  EXPECT_FALSE(DirectoryLock::try_lock(dir.path()).value().held());
  taken.release();
  EXPECT_TRUE(free_for_another(dir.path()));
}

// What a POSIX record lock of a lock file loses: a close of another
// descriptor of the file (or of the directory) in the holding process, and
// the file itself deleted or replaced by a sysop.
TEST(DirectoryLock, NoCloseAndNoDeletedNoteLetsASecondHolderIn) {
  TempDir dir;
  const std::string note = dir / "KAVO.LCK";
  DirectoryLock lock = DirectoryLock::try_lock(dir.path()).value();
  ASSERT_TRUE(lock.held());
  ASSERT_TRUE(lock.write_note(note, "KAVOBAT started\r\n").ok());
  for (const std::string& path : {note, dir.path()}) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ::close(fd);
  }
  EXPECT_FALSE(free_for_another(dir.path()));
  stdfs::remove(note);
  EXPECT_FALSE(free_for_another(dir.path()));
  write_file(note, "planted by hand");
  EXPECT_FALSE(free_for_another(dir.path()));
  EXPECT_EQ(directory_lock_holder(dir.path()).value(), getpid());
}

// A link at the note's name is removed, never written through: its target
// keeps its bytes, and a dangling one makes nothing outside the directory.
TEST(DirectoryLock, TheNoteIsMadeAnewAndNeverThroughALink) {
  TempDir dir, outside;
  const std::string note = dir / "KAVO.LCK";
  const std::string victim = outside / "victim";
  write_file(victim, "the sysop's own file");
  DirectoryLock lock = DirectoryLock::try_lock(dir.path()).value();
  ASSERT_TRUE(lock.held());
  const std::function<void()> plant[] = {
      [&] { stdfs::create_symlink(victim, note); },
      [&] { stdfs::create_hard_link(victim, note); },
      [&] { stdfs::create_symlink(outside / "made", note); },
  };
  for (const auto& p : plant) {
    stdfs::remove(note);
    p();
    ASSERT_TRUE(lock.write_note(note, "KeyBuild started\r\n").ok());
    EXPECT_EQ(read_file(victim), "the sysop's own file");
    EXPECT_FALSE(stdfs::exists(outside / "made"));
    EXPECT_TRUE(stdfs::is_regular_file(stdfs::symlink_status(note)));
    EXPECT_EQ(stdfs::hard_link_count(note), 1u);
    EXPECT_EQ(read_note(note), "KeyBuild started");
  }
}

// A waiter reads the note but never follows a link there nor blocks on a
// fifo; a long note is cut.
TEST(DirectoryLock, AWaiterReadsOnlyAnOrdinaryNote) {
  TempDir dir;
  const std::string note = dir / "KAVO.LCK";
  EXPECT_EQ(read_note(note), "");
  write_file(dir / "other", "not the note");
  stdfs::create_symlink(dir / "other", note);
  EXPECT_EQ(read_note(note), "");
  stdfs::remove(note);
  ASSERT_EQ(mkfifo(note.c_str(), 0600), 0);
  EXPECT_EQ(read_note(note), "");
  stdfs::remove(note);
  write_file(note, std::string(300, 'x') + "\r\nsecond line");
  EXPECT_EQ(read_note(note), std::string(255, 'x'));
}

TEST(DirectoryLock, ADirectoryThatCannotBeOpenedIsAnError) {
  TempDir dir;
  EXPECT_FALSE(DirectoryLock::try_lock(dir / "no-such-dir").ok());
}

}  // namespace
}  // namespace platform::fs
