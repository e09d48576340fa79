// The demo board of the README: made by its script, entered by DbAudit,
// indexed by KeyBuild, and sound afterwards.

#include <gtest/gtest.h>

#include "tests/support/db_checker.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::run_program;

TEST(DemoBoard, ScriptDbAuditAndKeyBuildLeaveASoundDatabase) {
  testing_support::TempDir dir;
  const std::string board = dir / "board";
  auto made = run_program("/bin/bash", KAVO_SOURCE_DIR, {{"NEWBOARD", NEWBOARD_EXE}},
                          {"scripts/demo_board.sh", board});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  const std::map<std::string, std::string> env = {{"KAVO_DRIVE_D", board}};
  auto audit = run_program(DBAUDIT_EXE, board + "/KAVO", env);
  ASSERT_EQ(audit.exit_code, 0) << audit.err;
  auto log = testing_support::file_lines(board + "/KAVO/DbAudit.Log");
  ASSERT_EQ(log.size(), 25u);  // every file of the areas entered, none of the uploads
  EXPECT_EQ(log.front(), "File ARJ241.ZIP, Dir D:\\FILES\\ARCHIVE added to database");
  auto keys = run_program(KEYBUILD_EXE, board + "/KAVO", env);
  ASSERT_EQ(keys.exit_code, 0) << keys.err;
  EXPECT_EQ(keys.line(-1), "Key construction complete");
  EXPECT_EQ(testing_support::check_database(board + "/KAVO"), std::vector<std::string>{});
}

}  // namespace
