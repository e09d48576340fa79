/*
 * Checks that DirSearch shows a host directory as DOS would: upper-case short names in name order,
 * filtered by pattern and attribute mask, with DOS error codes at the end. Each test gets its own
 * directory filled by SetUp and may add files before it searches. A search starts with find_first,
 * goes on with find_next while the status is ok, and its entry is read between the two.
 */
#include "platform/fs/dir_search.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <vector>

#include "platform/fs/dos_stamp.h"
#include "tests/support/temp_dir.h"

namespace platform::fs {
namespace {

using testing_support::set_mtime;
using testing_support::TempDir;
using testing_support::write_file;

std::vector<std::string> names(std::string_view pattern, std::uint8_t mask) {
  std::vector<std::string> out;
  DirSearch s;
  // Any status that is not ok ends the loop, so a directory that cannot be found gives an empty
  // list just as a pattern without matches does.
  for (Status st = s.find_first(pattern, mask); st.ok(); st = s.find_next()) out.push_back(s.entry().name);
  return out;
}

class DirSearchTest : public ::testing::Test {
 protected:
  // Besides plain files in mixed case, this lays out names that must stay unseen: one too long,
  // one with two dots and one that starts with a dot.
  void SetUp() override {
    write_file(dir / "foo.zip", "12345");
    write_file(dir / "Readme", "");
    write_file(dir / "NEW.ZIP", "abc");
    write_file(dir / "this is a long name.txt", "x");
    write_file(dir / "archive.tar.gz", "x");
    write_file(dir / ".hidden", "x");
    std::filesystem::create_directory(dir / "SubDir");
  }
  TempDir dir;
};

TEST_F(DirSearchTest, ReportsValidNamesUpperCaseInNameOrder) {
  EXPECT_EQ(names(dir / "*.*", 0), (std::vector<std::string>{"FOO.ZIP", "NEW.ZIP", "README"}));
  EXPECT_EQ(names(dir / "*.ZIP", 0), (std::vector<std::string>{"FOO.ZIP", "NEW.ZIP"}));
  // The directory bit adds directories to the plain files; it does not narrow the search to them.
  EXPECT_EQ(names(dir / "*.*", attr::kDirectory),
            (std::vector<std::string>{"FOO.ZIP", "NEW.ZIP", "README", "SUBDIR"}));
}

TEST_F(DirSearchTest, EntryCarriesSizeAttributesAndStamp) {
  set_mtime(dir / "foo.zip", 1994, 6, 15, 13, 45, 31);
  ASSERT_EQ(::chmod((dir / "foo.zip").c_str(), 0444), 0);
  DirSearch s;
  ASSERT_TRUE(s.find_first(dir / "F*.*", 0).ok());
  EXPECT_EQ(s.entry().name, "FOO.ZIP");
  EXPECT_EQ(s.entry().size, 5);
  EXPECT_EQ(s.entry().attributes, attr::kArchive | attr::kReadOnly);
  // DOS stamps count seconds in steps of two, so the 31 set above reads back as 30.
  EXPECT_EQ(s.entry().stamp, pack_stamp({1994, 6, 15, 13, 45, 30}));
  EXPECT_EQ(s.entry().host_path, dir / "foo.zip");
  EXPECT_EQ(s.find_next().dos_code(), dos::kNoMoreFiles);
}

TEST_F(DirSearchTest, ExactNameFindsTheFileWhateverItsCase) {
  DirSearch s;
  ASSERT_TRUE(s.find_first(dir / "FOO.ZIP", 0).ok());
  EXPECT_EQ(s.entry().name, "FOO.ZIP");
  EXPECT_EQ(s.entry().host_path, dir / "foo.zip");
  // A missing name in a directory that exists is kNoMoreFiles; kPathNotFound is kept for a missing
  // directory.
  EXPECT_EQ(s.find_first(dir / "MISSING.ZIP", 0).dos_code(), dos::kNoMoreFiles);
  EXPECT_FALSE(s.find_first(dir / "SUBDIR", 0).ok());
  EXPECT_TRUE(s.find_first(dir / "SUBDIR", attr::kDirectory).ok());
}

TEST_F(DirSearchTest, ALinkIsSeenAsWhatItPointsToAndSaysItIsALink) {
  std::filesystem::create_symlink(dir / "foo.zip", dir / "LINK.ZIP");
  std::filesystem::create_symlink(dir / "nowhere", dir / "DANGLE.ZIP");
  EXPECT_EQ(names(dir / "*.ZIP", 0), (std::vector<std::string>{"FOO.ZIP", "LINK.ZIP", "NEW.ZIP"}));
  DirEntry e;
  ASSERT_TRUE(find_file(dir / "link.zip", 0, e).ok());
  EXPECT_TRUE(e.link);
  EXPECT_EQ(e.size, 5);  // the file it points to
  ASSERT_TRUE(find_file(dir / "FOO.ZIP", 0, e).ok());
  EXPECT_FALSE(e.link);
  DirSearch s;
  for (Status st = s.find_first(dir / "*.ZIP", 0); st.ok(); st = s.find_next()) {
    EXPECT_EQ(s.entry().link, s.entry().name == "LINK.ZIP") << s.entry().name;
  }
}

TEST_F(DirSearchTest, NamesDifferingOnlyInCaseAppearOnce) {
  // With foo.zip from SetUp there are now three spellings of one DOS name, which needs a host file
  // system that tells case apart. Their sizes of 5, 1 and 2 bytes show which was taken.
  write_file(dir / "Foo.Zip", "1");
  write_file(dir / "FOO.ZIP", "22");
  DirSearch s;
  ASSERT_TRUE(s.find_first(dir / "FOO.*", 0).ok());
  // The spelling an open of "FOO.ZIP" finds is the one reported.
  EXPECT_EQ(s.entry().host_path, dir / "FOO.ZIP");
  EXPECT_EQ(s.entry().size, 2);
  EXPECT_FALSE(s.find_next().ok());
}

TEST_F(DirSearchTest, LongAndInvalidNamesAreNotSeen) {
  DirSearch s;
  // The mask lets every attribute through, so it is the name alone that keeps these files out,
  // even when it is asked for exactly.
  EXPECT_FALSE(s.find_first(dir / "THIS*.*", attr::kAnyFile).ok());
  EXPECT_FALSE(s.find_first(dir / "ARCHIVE.*", attr::kAnyFile).ok());
  EXPECT_FALSE(s.find_first(dir / "this is a long name.txt", attr::kAnyFile).ok());
}

TEST_F(DirSearchTest, MissingDirectoryIsPathNotFound) {
  DirSearch s;
  EXPECT_EQ(s.find_first(dir / "NOWHERE/*.*", 0).dos_code(), dos::kPathNotFound);
}

TEST_F(DirSearchTest, RelativePatternSearchesTheCurrentDirectory) {
  testing_support::ScopedCwd cwd(dir.path());
  EXPECT_EQ(names("N*.*", 0), (std::vector<std::string>{"NEW.ZIP"}));
  EXPECT_EQ(names("subdir\\*.*", 0), (std::vector<std::string>{}));
}

TEST_F(DirSearchTest, StampBefore1980ReadsInvalid) {
  // DOS dates begin with 1980, so 1975 cannot be packed; the file is still found and only its
  // stamp is marked invalid.
  set_mtime(dir / "NEW.ZIP", 1975, 5, 5, 0, 0, 0);
  DirSearch s;
  ASSERT_TRUE(s.find_first(dir / "NEW.ZIP", 0).ok());
  EXPECT_EQ(s.entry().stamp, kInvalidStamp);
}

}  // namespace
}  // namespace platform::fs
