/*
 * Takes MtoolsDrive through labels, the blank check, free space and file copies on a test floppy,
 * using mmd and mattrib to make a directory and a hidden file. The steps of the first test build
 * on one disk, so their order matters: each relies on the files left by those before. The second
 * test puts a script named mdir in front of the real one, so that free_bytes has to read text
 * chosen by the test.
 */
#include "platform/floppy/backup_drive.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/floppy.h"
#include "tests/support/run_program.h"

namespace platform::floppy {
namespace {

using testing_support::run_program;

TEST(MtoolsDrive, LabelsBlanksFreeBytesAndFiles) {
  testing_support::FloppyDrive floppy;
  MtoolsDrive a;
  // No disk: no label, not blank, no room, no copy.
  EXPECT_EQ(a.read_label('A'), "");
  EXPECT_FALSE(a.is_blank('A'));
  EXPECT_EQ(a.free_bytes('A'), 0);
  EXPECT_FALSE(a.copy_to('A', "/etc/hostname", "X.TXT", false));

  floppy.insert(floppy.format("one"));
  EXPECT_EQ(a.read_label('A'), "");
  EXPECT_TRUE(a.write_label('A', "KV_NEW"));
  // A label comes back padded with blanks to the 11 characters of a FAT volume label, KV_NEW plus
  // five, while a disk without one gives an empty string.
  EXPECT_EQ(a.read_label('A'), "KV_NEW     ");
  EXPECT_GT(a.free_bytes('A'), 1400000);
  EXPECT_TRUE(a.is_blank('A'));
  run_program("/usr/bin/mmd", "/", {}, {"a:/SUB"});
  testing_support::TempDir dir;
  testing_support::write_file(dir.path() + "/h.txt", "hidden");
  ASSERT_TRUE(a.copy_to('A', dir.path() + "/h.txt", "H.TXT", false));
  run_program("/usr/bin/mattrib", "/", {}, {"+h", "a:/H.TXT"});
  EXPECT_TRUE(a.is_blank('A'));  // a hidden file and a directory do not count
  EXPECT_TRUE(a.has_file('A', "H.TXT"));
  testing_support::write_file(dir.path() + "/list", "list");
  ASSERT_TRUE(a.copy_to('A', dir.path() + "/list", "FILES.LST", false));
  EXPECT_FALSE(a.is_blank('A'));
  // A file there is kept unless replacing is asked for.
  testing_support::write_file(dir.path() + "/list2", "list two");
  EXPECT_FALSE(a.copy_to('A', dir.path() + "/list2", "FILES.LST", false));
  EXPECT_EQ(floppy.read("FILES.LST"), "list");
  EXPECT_TRUE(a.copy_to('A', dir.path() + "/list2", "FILES.LST", true));
  ASSERT_TRUE(a.copy_from('A', "FILES.LST", dir.path() + "/back"));
  EXPECT_EQ(testing_support::read_file(dir.path() + "/back"), "list two");
  EXPECT_TRUE(a.remove('A', "FILES.LST"));
  EXPECT_FALSE(a.remove('A', "FILES.LST"));
  EXPECT_FALSE(a.has_file('A', "FILES.LST"));
  floppy.insert(floppy.format("two", "KV_03-00001"));
  EXPECT_EQ(a.read_label('A'), "KV_03-00001");
}

// What mdir prints is outside input: free space of more digits than a
// 64-bit count holds is no free space, not a number wrapped round.
TEST(MtoolsDrive, FreeSpaceBeyondACountIsNone) {
  testing_support::TempDir bin;
  const std::string mdir = bin.path() + "/mdir";
  testing_support::write_file(bin.path() + "/out", "");
  testing_support::write_file(mdir, "#!/bin/sh\ncat \"" + bin.path() + "/out\"\n");
  std::filesystem::permissions(mdir, std::filesystem::perms::owner_all);
  // The script's directory comes first so that its mdir is the one found; the old PATH stays
  // behind it because the script itself needs cat.
  testing_support::ScopedEnv path("PATH", bin.path() + ":" + std::getenv("PATH"));
  MtoolsDrive a;
  // Digit groups are joined across blanks, so 1 456 128 reads as 1456128, and the count of bytes
  // in files on the line before is passed over. INT64_MAX still fits; one more gives 0.
  struct Case {
    const char* out;
    std::int64_t free;
  } cases[] = {{"        2 files      1 000 bytes\n   1 456 128 bytes free\n", 1456128},
               {"   9 223 372 036 854 775 807 bytes free\n", INT64_MAX},
               {"   9 223 372 036 854 775 808 bytes free\n", 0},
               {"   33333333333333333333333333 bytes free\n", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out);
    testing_support::write_file(bin.path() + "/out", c.out);
    EXPECT_EQ(a.free_bytes('A'), c.free);
  }
}

}  // namespace
}  // namespace platform::floppy
