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
  EXPECT_EQ(real(find_program_dir(ProgramDirRule::current_directory)), real(elsewhere.path()));
  {
    ScopedEnv kavo("KAVO", board.dir());
    EXPECT_EQ(find_program_dir(ProgramDirRule::current_or_environment), board.dir());
  }
  unsetenv("KAVO");
  // Unset: the root of the current drive, so the configuration is looked for as "\KAVO.Cfg".
  EXPECT_EQ(find_program_dir(ProgramDirRule::current_or_environment), "");
  EXPECT_EQ(db_path("", CONFIG_FILE), "\\KAVO.Cfg");
}

class StartUpTest : public ::testing::Test {
 protected:
  bool start(const StartUp& how) {
    ::testing::internal::CaptureStdout();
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
  ASSERT_TRUE(start({ALL_RECORDS, AreaLoad::every_area()}));
  EXPECT_EQ(out, "");
  EXPECT_EQ(state.program_dir, board.dir());
  EXPECT_EQ(state.config.DIRREC.UPLOADDIR, board.upload_dir());
  EXPECT_EQ(state.areas.DIRCOUNT, 0);
  EXPECT_EQ(state.areas.XREFAREACOUNT, 0);
  state.db.close();
}

TEST_F(StartUpTest, MissingConfigurationEndsWithItsLine) {
  board.close();
  TempDir elsewhere;
  ScopedCwd cwd(elsewhere.path());
  ScopedEnv kavo("KAVO", elsewhere.path());
  EXPECT_FALSE(start({}));
  EXPECT_EQ(out, "KAVO.CFG not found\n");
}

TEST_F(StartUpTest, OutdatedDatabaseOpensNothing) {
  board.config().set_version(19);
  board.save_config();
  board.close();
  ScopedCwd cwd(board.dir());
  EXPECT_FALSE(start({ALL_RECORDS, AreaLoad::every_area()}));
  EXPECT_NE(out.find("KAVO Version 2.0 requires that the utility KeyBuild be run \n"), std::string::npos);
  EXPECT_EQ(state.db.open_set, 0u);
}

TEST_F(StartUpTest, MissingRecordFileIsFatalWithItsName) {
  board.close();
  std::filesystem::remove(board.dir() + "/KAVODesc.DAT");
  ScopedCwd cwd(board.dir());
  storage::FatalError e = testing_support::expect_fatal([&] { start_console_program({}, state); });
  EXPECT_EQ(e.code, 2);
  EXPECT_EQ(std::filesystem::path(e.file_name).filename(), "KAVODesc.DAT");
  state.db.close();
}

}  // namespace
}  // namespace database
