/*
 * Checks the DOS-style operations on named files and directories: existence, rename, removal,
 * current directory, free space, stamps and the read-only attribute. Most tests make entries under
 * one spelling and reach them under another, since names are found without regard to case.
 * Refusals are checked by DOS code, and often followed by a look at the disk to see that nothing
 * changed.
 */
#include "platform/fs/fs_ops.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/fs/dos_stamp.h"
#include "tests/support/temp_dir.h"

namespace platform::fs {
namespace {

using testing_support::read_file;
using testing_support::ScopedCwd;
using testing_support::TempDir;
using testing_support::write_file;
namespace stdfs = std::filesystem;

TEST(FsOps, ExistenceIsWhatADirectorySearchFinds) {
  TempDir dir;
  write_file(dir / "kavo.cfg", "x");
  write_file(dir / ".Hidden", "x");
  write_file(dir / "longer-than-8.txt", "x");
  stdfs::create_directory(dir / "AREA");
  EXPECT_TRUE(file_exists(dir / "KAVO.CFG"));
  EXPECT_FALSE(file_exists(dir / "AREA"));
  EXPECT_FALSE(file_exists(dir / "MISSING"));
  // This file and .Hidden are on the disk, but neither fits a DOS name, so a DOS directory search
  // would not show them. AREA does fit but is a directory.
  EXPECT_FALSE(file_exists(dir / "longer-than-8.txt"));
  EXPECT_FALSE(file_exists(dir / ".Hidden"));
  ScopedCwd cwd(dir.path());
  EXPECT_TRUE(file_exists("Kavo.Cfg"));
}

TEST(FsOps, RenameRefusesAnExistingTargetButAllowsACaseChange) {
  TempDir dir;
  write_file(dir / "a.txt", "a");
  write_file(dir / "b.txt", "b");
  EXPECT_EQ(rename_file(dir / "A.TXT", dir / "B.TXT").dos_code(), dos::kAccessDenied);
  EXPECT_EQ(read_file(dir / "b.txt"), "b");
  // The target name finds the source file itself here, so the check for an existing target must
  // not count it, or a change of case would be refused.
  EXPECT_TRUE(rename_file(dir / "A.TXT", dir / "a.TXT").ok());
  EXPECT_TRUE(rename_file(dir / "A.TXT", dir / "C.TXT").ok());
  EXPECT_EQ(read_file(dir / "C.TXT"), "a");
  EXPECT_EQ(rename_file(dir / "A.TXT", dir / "D.TXT").dos_code(), dos::kFileNotFound);
}

TEST(FsOps, DirectoriesAndRemoval) {
  TempDir dir;
  ASSERT_TRUE(make_dir(dir / "NEWAREA").ok());
  // The directory exists in another case, which counts as the same name.
  EXPECT_EQ(make_dir(dir / "newarea").dos_code(), dos::kAccessDenied);
  write_file(dir / "NEWAREA/f.zip", "x");
  EXPECT_EQ(remove_dir(dir / "NewArea").dos_code(), dos::kAccessDenied);  // not empty
  // Backslash and slash mix in one path, and both parts are spelled in another case than on disk.
  // Only after this removal can the directory go.
  ASSERT_TRUE(remove_file(dir / "newarea\\F.ZIP").ok());
  EXPECT_EQ(remove_file(dir / "newarea\\F.ZIP").dos_code(), dos::kFileNotFound);
  ASSERT_TRUE(remove_dir(dir / "NewArea").ok());
  EXPECT_FALSE(stdfs::exists(dir / "NEWAREA"));
}

TEST(FsOps, CurrentDirectory) {
  TempDir dir;
  stdfs::create_directory(dir / "Work");
  // Declared after the TempDir and so destroyed before it, while the directory still exists.
  ScopedCwd keep(dir.path());
  ASSERT_TRUE(change_dir("WORK").ok());
  // The name comes back as the disk spells it, not as WORK was typed.
  EXPECT_EQ(stdfs::path(current_dir().value()).filename(), "Work");
  EXPECT_EQ(change_dir("NOWHERE").dos_code(), dos::kPathNotFound);
}

TEST(FsOps, FreeSpaceOfTheFileSystemHoldingAPath) {
  TempDir dir;
  Result<std::int64_t> here = free_space(dir.path());
  ASSERT_TRUE(here.ok());
  EXPECT_GT(here.value(), 0);
  // The path need not exist yet, so a caller can ask about room before making a directory.
  EXPECT_TRUE(free_space(dir / "not/yet/made").ok());
  // The two figures are taken at different moments and other programs may write in between, so
  // they are compared in whole units of 1048576 bytes.
  EXPECT_EQ(static_cast<std::uintmax_t>(here.value()) / 1048576,
            stdfs::space(dir.path()).available / 1048576);
}

TEST(FsOps, StampsSetAndReadBack) {
  TempDir dir;
  write_file(dir / "F.ZIP", "x");
  // Four seconds is even, so the two-second step of a stamp loses nothing and the values can be
  // compared exactly.
  std::uint32_t s = pack_stamp({1995, 12, 24, 18, 30, 4});
  ASSERT_TRUE(set_stamp(dir / "f.zip", s).ok());
  EXPECT_EQ(get_stamp(dir / "F.ZIP").value(), s);
  EXPECT_EQ(set_stamp(dir / "F.ZIP", kInvalidStamp).dos_code(), dos::kInvalidData);
  // The refused stamp must leave the earlier one in place.
  EXPECT_EQ(get_stamp(dir / "F.ZIP").value(), s);
  EXPECT_FALSE(get_stamp(dir / "G.ZIP").ok());
}

TEST(FsOps, ReadOnlyAttribute) {
  TempDir dir;
  write_file(dir / "R.TXT", "x");
  ASSERT_TRUE(set_read_only(dir / "r.txt", true).ok());
  // Only the owner's write bit is looked at; what happens to the other permission bits is not
  // fixed by this test.
  EXPECT_EQ(stdfs::status(dir / "R.TXT").permissions() & stdfs::perms::owner_write, stdfs::perms::none);
  ASSERT_TRUE(set_read_only(dir / "r.txt", false).ok());
  EXPECT_NE(stdfs::status(dir / "R.TXT").permissions() & stdfs::perms::owner_write, stdfs::perms::none);
}

}  // namespace
}  // namespace platform::fs
