// Finding the program directory and the console programs' start-up.

#include "database/startup.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "database/config_file.h"
#include "database/program_dir.h"
#include "tests/support/board.h"
#include "tests/support/storage_support.h"

namespace database {
namespace {

using testing_support::Board;
using testing_support::ScopedCwd;
using testing_support::ScopedEnv;
using testing_support::TempDir;

// Resolves links and relative parts, so that two spellings of one directory compare equal;
// canonical throws if the path does not exist.
std::string real(const std::string& p) { return std::filesystem::canonical(p).string(); }

TEST(ProgramDir, TheRulesOfEachKindOfProgram) {
  Board board;
  board.close();
  TempDir elsewhere;
  {
    ScopedCwd cwd(board.dir());
    unsetenv("KAVO");
    EXPECT_EQ(real(find_program_dir(ProgramDirRule::current_directory)), real(board.dir()));
    EXPECT_EQ(real(find_program_dir(ProgramDirRule::current_or_environment)), real(board.dir()));
  }
  ScopedCwd cwd(elsewhere.path());
  // This rule takes the current directory even with no configuration in it.
  EXPECT_EQ(real(find_program_dir(ProgramDirRule::current_directory)), real(elsewhere.path()));
  {
    ScopedEnv kavo("KAVO", board.dir());
    // Compared without real(): the value of KAVO comes back just as it was set.
    EXPECT_EQ(find_program_dir(ProgramDirRule::current_or_environment), board.dir());
  }
  unsetenv("KAVO");
  // Unset: the root of the current drive, so the configuration is looked for as "\KAVO.Cfg".
  EXPECT_EQ(find_program_dir(ProgramDirRule::current_or_environment), "");
  EXPECT_EQ(db_path("", kConfigFile), "\\KAVO.Cfg");
}

// Runs the start-up with standard output captured, so that a test can compare the messages in out.
// GoogleTest builds a new fixture for each test, so board and state are never carried from one
// test to the next.
class StartUpTest : public ::testing::Test {
 protected:
  bool start(const StartUp& how) {
    ::testing::internal::CaptureStdout();
    // An exception here would skip the end of the capture; the test that expects one calls
    // start_console_program itself.
    bool ok = start_console_program(how, state);
    out = ::testing::internal::GetCapturedStdout();
    return ok;
  }
  Board board;
  ProgramState state;
  std::string out;
};

TEST_F(StartUpTest, StartedElsewhereWithKavoSetOpensTheDatabase) {
  board.add_area("A");
  board.add_xref_area("X");
  board.close();
  TempDir elsewhere;
  ScopedCwd cwd(elsewhere.path());
  ScopedEnv kavo("KAVO", board.dir());
  ASSERT_TRUE(start({.record_files = kAllRecords, .areas = AreaLoad::every_area()}));
  EXPECT_EQ(out, "");
  EXPECT_EQ(state.program_dir, board.dir());
  EXPECT_EQ(state.config.DIRREC.UPLOADDIR, board.upload_dir());
  // One area of each kind was added, yet both fields read 0, so neither is a plain number of
  // areas.
  EXPECT_EQ(state.areas.DIRCOUNT, 0);
  EXPECT_EQ(state.areas.XREFAREACOUNT, 0);
  state.db.close();
}

TEST_F(StartUpTest, AProgramThatChangesTheDatabaseMarksItAndRepairsAfterAnUncleanStop) {
  board.add_area("A");
  board.add_file({.name = "HALF.ZIP", .area = "A", .keys = false});  // written, never keyed
  board.close();
  ScopedEnv kavo("KAVO", board.dir());
  TempDir elsewhere;
  ScopedCwd cwd(elsewhere.path());
  const StartUp how{kAllRecords, AreaLoad::every_area(), "KAVOBAT"};
  // A KAVO.RUN already there at the start is the sign of a run that never reached
  // end_console_program, and it sets off the rebuild.
  testing_support::write_file(board.path("KAVO.RUN"), "KAVOBAT started 2026-12-19 23:00:00\r\n");
  ASSERT_TRUE(start(how));
  EXPECT_EQ(out.substr(0, out.find('\n')), "Database not closed cleanly: rebuilding indexes");
  // HALF.ZIP was added without keys, so only the rebuild can have put it into this index.
  EXPECT_EQ(testing_support::index_keys(board.path("KAVOFLA.IDX"), 12, false), std::vector<std::string>{"HALF.ZIP"});
  // The 16 characters compared are the program's name and the word after it; the time that follows
  // is left out.
  EXPECT_EQ(testing_support::read_file(board.path("KAVO.RUN")).substr(0, 16), "KAVOBAT started ");
  // Ending the program removes KAVO.RUN. Without this call the next start would find the mark,
  // rebuild again and print its line, and out would not be empty.
  end_console_program(how, state);
  EXPECT_FALSE(std::filesystem::exists(board.path("KAVO.RUN")));
  // A clean start says nothing and rebuilds nothing.
  ASSERT_TRUE(start(how));
  EXPECT_EQ(out, "");
  end_console_program(how, state);
}

TEST_F(StartUpTest, MissingConfigurationEndsWithItsLine) {
  board.close();
  TempDir elsewhere;
  ScopedCwd cwd(elsewhere.path());
  // The current directory and KAVO both name the empty directory, so there is no configuration to
  // find in either place.
  ScopedEnv kavo("KAVO", elsewhere.path());
  EXPECT_FALSE(start({}));
  EXPECT_EQ(out, "KAVO.CFG not found: " + elsewhere.path() + "/KAVO.Cfg\n");
  EXPECT_EQ(state.exit_code, kConfigurationExit);
}

TEST_F(StartUpTest, OutdatedDatabaseOpensNothing) {
  // The version must be saved to the file before the board is closed, since the start-up reads the
  // configuration from disk. It is refused before any record file is opened, which is why open_set
  // stays 0.
  board.config().set_version(19);
  board.save_config();
  board.close();
  ScopedCwd cwd(board.dir());
  EXPECT_FALSE(start({.record_files = kAllRecords, .areas = AreaLoad::every_area()}));
  EXPECT_NE(out.find("KAVO Version 2.0 requires that the utility KeyBuild be run \n"), std::string::npos);
  EXPECT_EQ(state.db.open_set, 0u);
  EXPECT_EQ(state.exit_code, kConfigurationExit);
}

TEST_F(StartUpTest, MissingRecordFileIsFatalWithItsName) {
  board.close();
  std::filesystem::remove(board.dir() + "/KAVODesc.DAT");
  ScopedCwd cwd(board.dir());
  // A missing record file comes out as a FatalError, not as a false return with an exit code in
  // state.
  storage::FatalError e = testing_support::expect_fatal([&] { start_console_program({}, state); });
  // 2 is DOS's "file not found".
  EXPECT_EQ(e.code, 2);
  EXPECT_EQ(std::filesystem::path(e.file_name).filename(), "KAVODesc.DAT");
  // The error may leave other files open in state, so they are closed here.
  state.db.close();
}

}  // namespace
}  // namespace database
