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
  EXPECT_EQ(run_interpreter("/c echo \"$GREETING\" > " + quote_word(out) + "; exit 3", env), ShellStart::ran);
  EXPECT_EQ(testing_support::read_file(out), "hello there\n");
}

TEST(Shell, AnEmptyTailStartsTheUsersShellAndItsStartErrorsAreNamed) {
  TempDir dir;
  testing_support::write_file(dir.path() + "/myshell", "#!/bin/sh\necho interactive > \"$0.ran\"\n");
  std::filesystem::permissions(dir.path() + "/myshell", std::filesystem::perms::owner_all);
  {
    ScopedEnv shell("SHELL", dir.path() + "/myshell");
    EXPECT_EQ(run_interpreter("", current_environment()), ShellStart::ran);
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
    EXPECT_EQ(run_interpreter("", current_environment()), c.want) << c.shell;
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
  EXPECT_EQ(run_interpreter("/c rm " + quote_path("E:\\$&'()`.T$T"), current_environment()), ShellStart::ran);
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/" + odd));
  EXPECT_TRUE(std::filesystem::exists(dir.path() + "/$&'()"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() + "/keep.txt"));
  EXPECT_EQ(quote_path("/no/such/dir/x y"), "'/no/such/dir/x y'");
}

}  // namespace
}  // namespace platform::shell
