/*
 * Checks the report that ends the program after a file error; each call runs in a child process,
 * whose exit code and error output are compared.
 */
#include "platform/fs/run_time_error.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace platform {
namespace {

TEST(RunTimeError, ReportNamesOperationFileAndErrorThenExitsWithTheDosCode) {
  EXPECT_EXIT(run_time_error("opening", "C:\\BBS\\FILES.BBS", Status::from_errno(ENOENT)),
              ::testing::ExitedWithCode(2),
              "^Runtime error 2 opening C:\\\\BBS\\\\FILES.BBS: No such file or directory\n$");
}

// A DOS code of 0 would make the exit look like success, so 1 is used instead.
TEST(RunTimeError, ErrorWithoutDosMeaningStillExitsNonZero) {
  EXPECT_EXIT(run_time_error("writing", "X", Status::dos_error(EIO, 0)), ::testing::ExitedWithCode(1),
              "Runtime error 0 writing X");
}

}  // namespace
}  // namespace platform
