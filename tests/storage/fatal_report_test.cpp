/*
 * Checks what a fatal storage error leaves behind: the report in TACCESS.ERR and the shorter
 * message on standard output. Tests that write a report first change into a temporary directory,
 * because the file is created in the working directory, then trigger the report and compare the
 * text. The fixture pins the clock so that the heading can be compared exactly, and it resets the
 * manager flag, which lives outside the fixture and would otherwise carry over into later tests.
 */
#include "storage/fatal_report.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "platform/clock/clock.h"
#include "platform/fs/fault_injection.h"
#include "storage/data_file.h"
#include "storage/kit_constants.h"
#include "tests/support/temp_dir.h"

namespace storage {
namespace {

using testing_support::read_file;
using testing_support::ScopedCwd;
using testing_support::TempDir;

class FatalReportTest : public ::testing::Test {
 protected:
  void TearDown() override { set_manager_program(false); }
  TempDir dir;
  // Read as year 2026, month 3, day 7, then 9 hours, 5 minutes, 3 seconds. The report prints these
  // without leading zeros, hence "9:5:3 3/7/2026" in the expected texts.
  platform::ScopedFixedClock clock{{2026, 3, 7, 0, 9, 5, 3, 0}};
};

TEST_F(FatalReportTest, ErrorFileNamesTheCodeFileAndRecord) {
  ScopedCwd cwd(dir.path());
  ::testing::internal::CaptureStdout();
  write_fatal_report({1003, "KAVOFile.DAT", 0});
  std::string out = ::testing::internal::GetCapturedStdout();
  // The file uses CR LF line ends while the screen text below uses LF alone. Record 0 is still
  // printed, as a file name was given.
  EXPECT_EQ(read_file(dir / "TACCESS.ERR"),
            "Turbo Access Fatal Error generated at  9:5:3 3/7/2026\r\n"
            "\r\n"
            "Error 1003: Run TABuild without the /E- option for debugging info.\r\n"
            "\r\n"
            "File: KAVOFile.DAT\r\n"
            "Record: 0\r\n");
  // Standard output is no terminal here: plain lines in place of the box.
  EXPECT_EQ(out,
            "Turbo Access Error\n"
            "1003: Run TABuild without the /E- option for debugging info.\n"
            "See TACCESS.ERR for more information\n");
}

TEST_F(FatalReportTest, NoFileNameNoFileLines) {
  // An empty file name drops the File and Record lines, so the six lines of the previous test
  // shrink to four and the error text stays at index 2.
  std::vector<std::string> lines = fatal_file_lines({1005, "", 0}, platform::now());
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[2], "Error 1005: Run TABuild without the /E- option for debugging info.");
}

TEST_F(FatalReportTest, ManagerWritesOneLineAndItsOwnMessage) {
  set_manager_program(true);
  ScopedCwd cwd(dir.path());
  ::testing::internal::CaptureStdout();
  write_fatal_report({100, "C:\\KAVO\\KAVOArea.DAT", 12});
  // The manager gets no title line, and no line break separates its message from the pointer to
  // TACCESS.ERR.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "100:  Problem reading DataBaseSee TACCESS.ERR for more information\n");
  EXPECT_NE(read_file(dir / "TACCESS.ERR").find("Error 100:  Problem reading DataBase\r\n"), std::string::npos);
}

TEST_F(FatalReportTest, UnwritableDirectorySaysSo) {
  std::filesystem::create_directory(dir / "ro");
  ScopedCwd cwd(dir / "ro");
  // A directory holding the report's name makes creation fail whatever the user's rights, so the
  // test also works for root, whom permission bits would not stop.
  std::filesystem::create_directory("TACCESS.ERR");  // cannot be created as a file
  ::testing::internal::CaptureStdout();
  write_fatal_report({2, "X.DAT", 0});
  std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Could not create error file TACCESS.ERR"), std::string::npos);
}

TEST_F(FatalReportTest, OnAFullDiskTheLinesAlsoGoToStandardError) {
  ScopedCwd cwd(dir.path());
  // Only writes fail, so this differs from the test above: the file can be created but its lines
  // cannot be stored.
  platform::fs::ScopedFault full(platform::fs::FaultOp::write, ENOSPC);
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  write_fatal_report({101, "KAVODesc.DAT", 17});
  std::string err = ::testing::internal::GetCapturedStderr();
  std::string out = ::testing::internal::GetCapturedStdout();
  // The screen sends the sysop where the details are, not to the empty file.
  EXPECT_EQ(out,
            "Turbo Access Error\n"
            "101: Run TABuild without the /E- option for debugging info.\n"
            "TACCESS.ERR is incomplete: details on standard error\n");
  EXPECT_EQ(err,
            "Turbo Access Fatal Error generated at  9:5:3 3/7/2026\n"
            "\n"
            "Error 101: Run TABuild without the /E- option for debugging info.\n"
            "\n"
            "File: KAVODesc.DAT\n"
            "Record: 17\n");
}

TEST_F(FatalReportTest, ProgramEndsWithExitCodeOne) {
  ScopedCwd cwd(dir.path());
  // The block runs in a child process because GETREC is expected to end the program. The report
  // file is how the parent learns which error it was.
  EXPECT_EXIT(
      {
        DATAFILE f;
        OPENFILE(f, "EMPTY.DAT", 20);  // missing: not fatal
        std::string buf(20, '\0');
        GETREC(f, 1, buf.data());
      },
      ::testing::ExitedWithCode(1), "");
  EXPECT_NE(read_file(dir / "TACCESS.ERR").find("Error 103:"), std::string::npos);
}

}  // namespace
}  // namespace storage
