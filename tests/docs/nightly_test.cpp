// The nightly-event script on a demo board whose lists have been imported,
// with the programs of the build tree: a run does the whole night's work;
// with another writer holding the database it stops with exit code 75 and
// changes nothing; a real failure is not taken for a busy database, nor a
// missing configuration or a wrong level; its lines come as they are
// written.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "database/db_lock.h"
#include "tests/support/db_checker.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::file_lines;
using testing_support::run_program;

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every file of the program directory with its bytes, the lock file aside
// (the script's writer leaves its own name in it).
std::map<std::string, std::string> snapshot(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (e.is_regular_file() && e.path().filename() != "KAVO.LCK") files[e.path().string()] = contents(e.path());
  }
  return files;
}

class NightlyEvent : public testing::Test {
 protected:
  void SetUp() override {
    auto made = run_program("/bin/bash", KAVO_SOURCE_DIR, {{"NEWBOARD", NEWBOARD_EXE}},
                            {"scripts/demo_board.sh", board_});
    ASSERT_EQ(made.exit_code, 0) << made.err;
    auto imported = run_program(PROGRAMS_DIR "/KAVOBAT", kavo_, env_, {"-I", "*"});
    ASSERT_EQ(imported.exit_code, 0) << imported.err;
  }

  testing_support::ProgramRun nightly(std::map<std::string, std::string> more = {}) {
    std::map<std::string, std::string> env = env_;
    env.merge(more);
    return run_program("/bin/sh", board_, env, {KAVO_SOURCE_DIR "/doc/examples/kavo-nightly", kavo_});
  }

  testing_support::TempDir dir_;
  const std::string board_ = dir_ / "board";
  const std::string kavo_ = board_ + "/KAVO";
  const std::map<std::string, std::string> env_ = {
      {"KAVO_DRIVE_D", board_}, {"KAVO_BIN", PROGRAMS_DIR}, {"KAVO", ""}, {"KAVO_LOCK_WAIT", "0"}};
};

TEST_F(NightlyEvent, LoadsDescribesCountsAndWritesEveryList) {
  auto run = nightly();
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  // The uploads loaded with their uploaders, into the upload directory's list.
  const auto uploads = file_lines(board_ + "/UPLOAD/Files.BBS");
  ASSERT_FALSE(uploads.empty());
  EXPECT_EQ(uploads[0].substr(0, 13), "NEWGAME.ZIP  ");
  EXPECT_EQ(uploads[1], std::string(31, ' ') + "<Uploaded by: Jane Caller>");
  // DnLoads.Log counted up to its last line.
  EXPECT_EQ(file_lines(kavo_ + "/LastDn.Log"),
            std::vector<std::string>{"20-Dec-94 10:02 D:\\FILES\\GAMES\\DOOM19S.ZIP - Ann Onymous"});
  // The summary, .DIR and web lists of the level's areas.
  EXPECT_TRUE(fs::exists(kavo_ + "/Lists/AllFiles.Lst"));
  EXPECT_TRUE(fs::exists(kavo_ + "/Lists/XD.DIR"));
  EXPECT_TRUE(fs::exists(kavo_ + "/Lists/Web/index.html"));
  EXPECT_TRUE(fs::exists(kavo_ + "/Lists/Web/D.html"));
  EXPECT_NE(contents(kavo_ + "/Lists/Web/D.html").find("DOOM19S.ZIP"), std::string::npos);
  EXPECT_FALSE(fs::exists(kavo_ + "/KAVO.RUN"));
  EXPECT_EQ(testing_support::check_database(kavo_), std::vector<std::string>{});
}

TEST_F(NightlyEvent, AnotherWriterStopsItWithExitCode75AndNothingChanged) {
  const auto before = snapshot(board_);
  database::DatabaseLock manager;
  ASSERT_TRUE(manager.take(kavo_, "KAVO"));
  auto run = nightly();
  EXPECT_EQ(run.exit_code, database::kDatabaseBusyExit) << run.out << run.err;
  EXPECT_NE(run.out.find("The database is in use by KAVO"), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("in use by another writer: nothing was changed"), std::string::npos) << run.err;
  EXPECT_EQ(snapshot(board_), before);
  manager.release();
  // Run again once the manager is gone, it does the whole job.
  auto again = nightly();
  EXPECT_EQ(again.exit_code, 0) << again.out << again.err;
  EXPECT_TRUE(fs::exists(kavo_ + "/Lists/AllFiles.Lst"));
}

TEST_F(NightlyEvent, AFailureIsNotTakenForABusyDatabase) {
  // No Lists directory: KAVOBAT stops with DOS's "path not found" (3),
  // which the script reports as the failure it is.
  fs::remove_all(kavo_ + "/Lists");
  auto run = nightly();
  EXPECT_NE(run.exit_code, 0);
  EXPECT_NE(run.exit_code, database::kDatabaseBusyExit) << run.out << run.err;
  EXPECT_NE(run.err.find("KAVOBAT failed with exit code"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("in use by another writer"), std::string::npos) << run.err;
}

// A directory without KAVO.Cfg is refused with 78 and the path, also when
// KAVO names a real board: only the directory given is ever used.
TEST_F(NightlyEvent, ADirectoryWithoutKavoCfgIsRefusedAndNoOtherBoardTaken) {
  fs::create_directory(board_ + "/EMPTY");
  const auto before = snapshot(board_);
  std::map<std::string, std::string> env = env_;
  env["KAVO"] = kavo_;
  auto run = run_program("/bin/sh", board_, env, {KAVO_SOURCE_DIR "/doc/examples/kavo-nightly", board_ + "/EMPTY"});
  EXPECT_EQ(run.exit_code, 78);
  EXPECT_NE(run.out.find("KAVO.CFG not found: " + board_ + "/EMPTY/KAVO.Cfg"), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("no usable KAVO.Cfg"), std::string::npos) << run.err;
  EXPECT_EQ(snapshot(board_), before);
}

// A level KAVOBAT does not take is its usage error: 2, nothing done.
TEST_F(NightlyEvent, ALevelThatIsNoNumberDoesNothing) {
  const auto before = snapshot(board_);
  auto run = nightly({{"KAVO_LIST_LEVEL", "fifty"}});
  EXPECT_EQ(run.exit_code, 2) << run.out << run.err;
  EXPECT_NE(run.err.find("KAVOBAT: -L fifty: the level is not a whole number"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("KAVO_LIST_LEVEL (fifty) is not a whole number"), std::string::npos) << run.err;
  EXPECT_EQ(snapshot(board_), before);
}

// KAVOBAT's lines come out of the script as they are written, into a pipe:
// the line of the wait for the lock is read while the other writer still
// holds it, and once it lets go the run finishes the whole job. (Held back
// to the end, the line would come only after the wait had run out, with
// exit code 75.)
TEST_F(NightlyEvent, ItsLinesComeOutAsTheyAreWritten) {
  database::DatabaseLock manager;
  ASSERT_TRUE(manager.take(kavo_, "KAVO"));
  std::string command = "cd '" + board_ + "' && exec env";
  std::map<std::string, std::string> env = env_;
  env["KAVO_LOCK_WAIT"] = "60";
  for (const auto& [name, value] : env) command += " '" + name + "=" + value + "'";
  command += " /bin/sh '" KAVO_SOURCE_DIR "/doc/examples/kavo-nightly' '" + kavo_ + "' 2>&1";
  FILE* out = popen(command.c_str(), "r");
  ASSERT_NE(out, nullptr);
  std::string seen;
  char line[4096];
  while (seen.find("waiting up to 60 seconds") == std::string::npos && std::fgets(line, sizeof line, out) != nullptr) {
    seen += line;
  }
  EXPECT_NE(seen.find("The database is in use by KAVO"), std::string::npos) << seen;
  manager.release();
  while (std::fgets(line, sizeof line, out) != nullptr) seen += line;
  const int status = pclose(out);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << seen;
  EXPECT_TRUE(fs::exists(kavo_ + "/Lists/AllFiles.Lst"));
}

}  // namespace
