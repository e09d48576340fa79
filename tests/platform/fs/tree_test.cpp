/*
 * Checks work on whole directory trees: removal that can be stopped, clearing of special entries,
 * comparison of two trees, and tests of who and what a directory is. Symbolic links run through
 * nearly all of it, since following one would lead out of the tree. Each test builds its own small
 * tree in a temporary directory.
 */
#include "platform/fs/tree.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/temp_dir.h"

namespace platform::fs {
namespace {

namespace stdfs = std::filesystem;
using testing_support::TempDir;
using testing_support::write_file;

// Directories several deep, each with files, read-only ones too, and links
// to what lies outside.
void make_tree(const std::string& root, const std::string& outside) {
  // Parents come before children, and the hidden directory makes sure that names starting with a
  // dot are removed too.
  for (const char* d : {"A", "A/B", "A/B/C", "D", ".hidden"}) {
    stdfs::create_directories(root + "/" + d);
    write_file(root + "/" + d + "/f1", "1");
    write_file(root + "/" + d + "/f2", "2");
  }
  write_file(root + "/top", "t");
  // Made read-only after it was written. On Linux, removing a file needs write permission on its
  // directory, not on the file.
  stdfs::permissions(root + "/A/B/f1", stdfs::perms::owner_read);
  // If removal went through this link it would delete the files outside; only the link itself may
  // go.
  stdfs::create_directory_symlink(outside, root + "/A/dirlink");
  stdfs::create_symlink(outside + "/keep", root + "/filelink");
}

TEST(Tree, RemovesEverythingBelowWithoutFollowingLinks) {
  TempDir t;
  stdfs::create_directory(t.path() + "/outside");
  write_file(t.path() + "/outside/keep", "kept");
  make_tree(t.path() + "/tree", t.path() + "/outside");
  std::string failed;
  // A null callback means that nobody is asked and the removal runs to its end.
  EXPECT_EQ(remove_tree(t.path() + "/tree", nullptr, failed), TreeRemoval::removed);
  EXPECT_FALSE(stdfs::exists(t.path() + "/tree"));
  EXPECT_EQ(testing_support::read_file(t.path() + "/outside/keep"), "kept");
}

TEST(Tree, AKeyStopsTheRemovalPartWay) {
  TempDir t;
  make_tree(t.path() + "/tree", t.path());
  int asked = 0;
  std::string failed;
  // The first two questions are answered no and the third yes. The tree has more entries than
  // that, so its root must still be there.
  EXPECT_EQ(remove_tree(t.path() + "/tree", [&] { return ++asked > 2; }, failed), TreeRemoval::stopped);
  EXPECT_TRUE(stdfs::exists(t.path() + "/tree"));
}

TEST(Tree, SpecialEntriesGoAndTreesCompareByNameInAnyCase) {
  TempDir t;
  stdfs::create_directories(t.path() + "/a/SUB");
  stdfs::create_directories(t.path() + "/b/sub");
  write_file(t.path() + "/a/README", "r");
  write_file(t.path() + "/a/SUB/X.DAT", "x");
  write_file(t.path() + "/b/readme", "r");
  write_file(t.path() + "/b/sub/x.dat", "x");
  stdfs::create_symlink("/etc/passwd", t.path() + "/a/link");
  // Apart from upper and lower case the trees agree; the link in the first one is the only
  // difference.
  EXPECT_FALSE(same_files(t.path() + "/a", t.path() + "/b"));
  remove_special_entries(t.path() + "/a");
  // symlink_status looks at the link itself; plain exists would follow it and answer for the file
  // it points to.
  EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(t.path() + "/a/link")));
  EXPECT_TRUE(same_files(t.path() + "/a", t.path() + "/b"));
  // The new contents have the same length as the old, so names and sizes alone would not show the
  // difference.
  write_file(t.path() + "/b/sub/x.dat", "y");
  EXPECT_FALSE(same_files(t.path() + "/a", t.path() + "/b"));
  EXPECT_TRUE(has_entries(t.path() + "/a"));
}

TEST(Tree, OnlyTheUsersOwnRealDirectory) {
  TempDir t;
  stdfs::create_directory(t.path() + "/real");
  stdfs::create_directory_symlink(t.path() + "/real", t.path() + "/link");
  EXPECT_TRUE(own_real_directory(t.path() + "/real").ok());
  // The link leads to a directory that was just accepted, so the refusal is for being a link.
  EXPECT_FALSE(own_real_directory(t.path() + "/link").ok());
  EXPECT_FALSE(own_real_directory(t.path() + "/none").ok());
  const FileIdentity before = file_identity(t.path() + "/real");
  EXPECT_NE(before, FileIdentity{});
  // A path that does not exist gives the default identity, so callers must not take two such equal
  // values for the same directory.
  EXPECT_EQ(file_identity(t.path() + "/none"), FileIdentity{});
}

}  // namespace
}  // namespace platform::fs
