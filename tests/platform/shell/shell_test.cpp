#include <gtest/gtest.h>

#include <filesystem>

#include "platform/shell/quote.h"
#include "platform/shell/shell.h"
#include "tests/support/temp_dir.h"

namespace platform::shell {
namespace {

using testing_support::ScopedEnv;
using testing_support::TempDir;

TEST(Shell, ACommandTailRunsThroughShWithTheEnvironmentGiven) {
  TempDir dir;
  const std::string out = dir.path() + "/out.txt";
  std::vector<std::string> env = {"GREETING=hello there", "PATH=/usr/bin:/bin"};
  const ShellRun run = run_interpreter("/c echo \"$GREETING\" > " + quote_word(out) + "; exit 3", env);
  EXPECT_EQ(run.start, ShellStart::ran);
  EXPECT_EQ(run.exit_status, 3);
  EXPECT_EQ(testing_support::read_file(out), "hello there\n");
}

TEST(Shell, TheChildRunsInItsDirectoryWithTheFilesGiven) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() + "/work");
  testing_support::write_file(dir.path() + "/in.txt", "typed\n");
  const ShellPlace place{dir.path() + "/work", dir.path() + "/in.txt", dir.path() + "/log.txt"};
  const ShellRun run = run_interpreter("/c read line; echo \"$line in $(pwd)\"; echo oops >&2; kill -9 $$",
                                       current_environment(), place);
  EXPECT_EQ(run.start, ShellStart::ran);
  EXPECT_EQ(run.exit_status, 128 + 9);
  EXPECT_EQ(testing_support::read_file(dir.path() + "/log.txt"), "typed in " + dir.path() + "/work\noops\n");
  EXPECT_EQ(run_interpreter("/c true", current_environment(), {dir.path() + "/none", "", ""}).start,
            ShellStart::file_not_found);
}

TEST(Shell, AnEmptyTailStartsTheUsersShellAndItsStartErrorsAreNamed) {
  TempDir dir;
  testing_support::write_file(dir.path() + "/myshell", "#!/bin/sh\necho interactive > \"$0.ran\"\n");
  std::filesystem::permissions(dir.path() + "/myshell", std::filesystem::perms::owner_all);
  {
    ScopedEnv shell("SHELL", dir.path() + "/myshell");
    EXPECT_EQ(run_interpreter("", current_environment()).start, ShellStart::ran);
    EXPECT_EQ(testing_support::read_file(dir.path() + "/myshell.ran"), "interactive\n");
  }
  struct Case {
    std::string shell;
    ShellStart want;
  };
  for (const Case& c : {Case{dir.path() + "/missing", ShellStart::file_not_found},
                        Case{dir.path() + "/myshell.ran/sh", ShellStart::path_not_found},
                        Case{dir.path(), ShellStart::storage_error}}) {
    ScopedEnv shell("SHELL", c.shell);
    EXPECT_EQ(run_interpreter("", current_environment()).start, c.want) << c.shell;
  }
}

TEST(Shell, QuotedPathsTouchOnlyTheFileNamed) {
  TempDir dir;
  const std::string odd = "$&'()`.T$T";
  for (const std::string& name : {odd, std::string("$&'()"), std::string("keep.txt")}) {
    testing_support::write_file(dir.path() + "/" + name, "x");
  }
  ScopedEnv drive("KAVO_DRIVE_E", dir.path());
  EXPECT_EQ(quote_word("it's"), "'it'\\''s'");
  // A DOS path in upper case finds the file in its own case.
  EXPECT_EQ(run_interpreter("/c rm " + quote_path("E:\\$&'()`.T$T"), current_environment()).start, ShellStart::ran);
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/" + odd));
  EXPECT_TRUE(std::filesystem::exists(dir.path() + "/$&'()"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() + "/keep.txt"));
  EXPECT_EQ(quote_path("/no/such/dir/x y"), "'/no/such/dir/x y'");
}

}  // namespace
}  // namespace platform::shell
