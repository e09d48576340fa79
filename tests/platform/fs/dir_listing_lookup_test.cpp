// A directory listing that answers for the names of its directory: the
// entry it gives is the one find_file gives, or it gives none and the disk
// is asked.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/fs/dir_search.h"
#include "tests/support/temp_dir.h"

namespace platform::fs {
namespace {

using testing_support::TempDir;
using testing_support::write_file;

TEST(DirListingLookup, AnswersOnlyWhereOneHostNameSpellsTheName) {
  TempDir dir;
  write_file(dir / "game.zip", "12345");
  write_file(dir / "Twice.Zip", "1");
  write_file(dir / "TWICE.ZIP", "22");
  std::filesystem::create_directory(dir / "Dir.Zip");  // a directory and a file that one name spells
  write_file(dir / "DIR.ZIP", "333");
  write_file(dir / "K\xC3\xBCP.ZIP", "4");  // not ASCII: the disk decides
  DirSearch listing;
  ASSERT_TRUE(listing.find_first_indexed(dir / "*.*", 0).ok());
  struct Case {
    const char* name;
    bool answered;
  };
  for (const Case& c : {Case{"GAME.ZIP", true}, Case{"game.zip", true}, Case{"TWICE.ZIP", false},
                        Case{"twice.zip", false}, Case{"DIR.ZIP", false}, Case{"K\x81P.ZIP", false},
                        Case{"NONE.ZIP", false}}) {
    const DirEntry* known = listing.known_entry(c.name);
    EXPECT_EQ(known != nullptr, c.answered) << c.name;
    if (known == nullptr) continue;
    DirEntry asked;
    ASSERT_TRUE(find_file(dir / c.name, 0, asked).ok()) << c.name;
    EXPECT_EQ(known->name, asked.name);
    EXPECT_EQ(known->size, asked.size);
    EXPECT_EQ(known->stamp, asked.stamp);
    EXPECT_EQ(known->host_path, asked.host_path);
  }
}

TEST(DirListingLookup, APlainSearchOrOneNameAnswersNothing) {
  TempDir dir;
  write_file(dir / "GAME.ZIP", "1");
  DirSearch plain;
  ASSERT_TRUE(plain.find_first(dir / "*.*", 0).ok());
  EXPECT_EQ(plain.known_entry("GAME.ZIP"), nullptr);
  DirSearch one;
  ASSERT_TRUE(one.find_first_indexed(dir / "GAME.ZIP", 0).ok());
  EXPECT_EQ(one.known_entry("GAME.ZIP"), nullptr);
}

}  // namespace
}  // namespace platform::fs
