/*
 * Starts real child processes and judges them by their start result, their exit status and the
 * files they leave in a TempDir. Most tests build a command tail with quote_word, quote_path or
 * member_words and give it to run_interpreter, so quoting is checked by what sh did with it.
 * ScopedEnv sets variables for one scope only. The last test uses run_program, which takes an
 * argument list and bounds instead of a shell line.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/shell/member_words.h"
#include "platform/shell/program.h"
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
  // The double quotes keep the blank in GREETING through sh, and the value comes from the vector
  // above. The closing exit 3 shows that the command's own status is passed back.
  const ShellRun run = run_interpreter("/c echo \"$GREETING\" > " + quote_word(out) + "; exit 3", env);
  EXPECT_EQ(run.start, ShellStart::ran);
  EXPECT_EQ(run.exit_status, 3);
  EXPECT_EQ(testing_support::read_file(out), "hello there\n");
}

TEST(Shell, TheChildRunsInItsDirectoryWithTheFilesGiven) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() + "/work");
  testing_support::write_file(dir.path() + "/in.txt", "typed\n");
  // In order: the working directory, the file read as standard input, and the file that takes both
  // output streams.
  const ShellPlace place{dir.path() + "/work", dir.path() + "/in.txt", dir.path() + "/log.txt"};
  // $$ is the shell's own process id, so it kills itself with signal 9 and the status is 128 + 9 =
  // 137.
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
  // $0 is the path the script was started by, so the .ran file beside it proves that this shell
  // ran.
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
  // Three ways to fail: no such file, a path that goes through a plain file, and a directory in
  // place of a program. The second needs myshell.ran, which the run above has written.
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
  // A single quote cannot stand inside single quotes, so the word is closed, an escaped quote
  // added and the word opened again.
  EXPECT_EQ(quote_word("it's"), "'it'\\''s'");
  // A DOS path in upper case finds the file in its own case.
  EXPECT_EQ(run_interpreter("/c rm " + quote_path("E:\\$&'()`.T$T"), current_environment()).start, ShellStart::ran);
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/" + odd));
  EXPECT_TRUE(std::filesystem::exists(dir.path() + "/$&'()"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() + "/keep.txt"));
  EXPECT_EQ(quote_path("/no/such/dir/x y"), "'/no/such/dir/x y'");
}

// What the shell hands a program for the words: one argument per name.
std::vector<std::string> arguments_from(const std::string& words) {
  TempDir out;
  const std::string file = out.path() + "/args";
  // printf repeats its format for each argument, so a NUL ends each one and blanks or newlines
  // inside a name stay in it. With no words at all it would still print one NUL, giving one empty
  // argument.
  EXPECT_EQ(run_interpreter("/c printf '%s\\0' " + words + " > " + quote_word(file), current_environment()).exit_status,
            0);
  std::vector<std::string> args;
  std::string all = testing_support::read_file(file), arg;
  for (char c : all) {
    if (c == '\0') {
      args.push_back(arg);
      arg.clear();
    } else {
      arg += c;
    }
  }
  return args;
}

TEST(Shell, ArchiveMemberNamesReachAPackerOnlyAsNames) {
  TempDir dir;
  // Taken bare, many of these would be read as options, list files, command substitutions or a
  // home directory.
  const std::vector<std::string> names = {"-T", "-TT=touch PWNED #", "--unzip-command=touch PWNED", "-x", "@list",
                                          "!list", "-r", "$(touch PWNED)", "a'b `c`", "~root", "PLAIN.TXT"};
  for (const std::string& n : names) testing_support::write_file(dir.path() + "/" + n, "x");
  std::filesystem::create_directory(dir.path() + "/-d");
  testing_support::write_file(dir.path() + "/-d/.inner", "below the top: the packer reads it itself");
  const MemberWords m = member_words(dir.path());
  EXPECT_TRUE(m.listed);
  EXPECT_EQ(m.refused, "");
  std::vector<std::string> want;
  // The leading "./" keeps a dash, an at sign or a tilde from being the first character of the
  // argument.
  for (const std::string& n : names) want.push_back("./" + n);
  want.push_back("./-d");
  // The comparison is by position, so member_words has to give its names in this sorted order. The
  // directory counts as one name, and the dot file inside it is not refused.
  std::sort(want.begin(), want.end());
  EXPECT_EQ(arguments_from(m.words), want);
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/PWNED"));

  const std::vector<std::string> refused = {".hidden",   "A*B",       "A?B",        "X[1]",   "A]B",
                                           "DOS\\NAME", "TAB\tNAME", "LINE\nNAME", "DEL\x7f"};
  for (const std::string& bad : refused) {
    TempDir d;
    testing_support::write_file(d.path() + "/GOOD.TXT", "x");
    testing_support::write_file(d.path() + "/" + bad, "x");
    const MemberWords r = member_words(d.path());
    EXPECT_EQ(r.refused, bad);
    // One refused name leaves no words at all, even though GOOD.TXT alone would pass.
    EXPECT_EQ(r.words, "") << bad;
  }
  EXPECT_FALSE(member_words(dir.path() + "/none").listed);
}

// A program reading a caller's file is stopped at its bounds, however much
// it would write or however long it would take.
TEST(Program, ABoundOnOutputOrTimeStopsTheProgram) {
  const ProgramOutput endless = run_program({"yes"}, {}, {.max_output = 10000});
  EXPECT_TRUE(endless.cut_short);
  // The bound may be overrun, but by less than 8192 bytes.
  EXPECT_LT(endless.out.size(), 10000u + 8192u);
  // sleep writes nothing, so only the time limit can stop it.
  const ProgramOutput slow = run_program({"sleep", "30"}, {}, {.timeout_ms = 200});
  EXPECT_TRUE(slow.cut_short);
  const ProgramOutput quick = run_program({"printf", "done"}, {}, {.max_output = 10000, .timeout_ms = 10000});
  EXPECT_FALSE(quick.cut_short);
  EXPECT_EQ(quick.out, "done");
  EXPECT_EQ(quick.exit_status, 0);
}

}  // namespace
}  // namespace platform::shell
