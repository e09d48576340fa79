/*
 * Checks that a journal written by write_line_journal is read back only when its title, its number
 * of lines and its closing END all match; otherwise read_line_journal gives nullopt. The journals
 * are real files in a temporary directory, so a test can compare their bytes or damage them
 * between calls. The last test covers finding and removing a hidden file.
 */
#include "database/journal_file.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace database {
namespace {

using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

TEST(LineJournal, OnlyAWholeJournalOfItsTitleIsRead) {
  TempDir dir;
  const std::string path = dir / "TEST.JNL";
  write_line_journal(path, "KAVO move", {"12", "A", "/from/GAME.ZIP", "/to/GAME.ZIP"});
  const std::string whole = read_file(path);
  EXPECT_EQ(whole, "KAVO move\r\n12\r\nA\r\n/from/GAME.ZIP\r\n/to/GAME.ZIP\r\nEND\r\n");
  EXPECT_EQ(read_line_journal(path, "KAVO move", 4), (std::vector<std::string>{"12", "A", "/from/GAME.ZIP", "/to/GAME.ZIP"}));
  EXPECT_EQ(read_line_journal(path, "KAVO conversion", 4), std::nullopt);
  // The file holds four lines between title and END, so asking for five refuses it although it is
  // whole.
  EXPECT_EQ(read_line_journal(path, "KAVO move", 5), std::nullopt);
  // Whatever a kill left of it is no journal.
  for (std::size_t n = 0; n < whole.size(); ++n) {
    // The longest piece lacks only the final line feed, and even that is refused.
    write_file(path, whole.substr(0, n));
    EXPECT_EQ(read_line_journal(path, "KAVO move", 4), std::nullopt) << n;
  }
  // Nor is one of the right length whose last line is not END (a power cut
  // can leave zeros where it was).
  std::string no_end = whole;
  // Three zeros for three letters keep the length and the line ends, so only the last line's
  // content is wrong.
  no_end.replace(no_end.rfind("END"), 3, std::string(3, '\0'));
  write_file(path, no_end);
  EXPECT_EQ(read_line_journal(path, "KAVO move", 4), std::nullopt);
}

TEST(LineJournal, ALongPathIsKeptWhole) {
  TempDir dir;
  const std::string path = dir / "TEST.JNL";
  // 310 characters in all, more than a one-byte length can count.
  const std::string deep = "/" + std::string(300, 'd') + "/GAME.ZIP";
  write_line_journal(path, "KAVO move", {deep});
  EXPECT_EQ(read_line_journal(path, "KAVO move", 1), std::vector<std::string>{deep});
}

TEST(Leftovers, AHiddenFileIsSeenAndRemoved) {
  TempDir dir;
  const std::string hidden = dir / ".kavo-move-GAME.ZIP";
  write_file(hidden, "x");
  EXPECT_TRUE(file_present(hidden));
  std::string error_text;
  EXPECT_TRUE(remove_leftover(hidden, error_text));
  EXPECT_FALSE(file_present(hidden));
  EXPECT_TRUE(remove_leftover(hidden, error_text));  // gone already
  EXPECT_EQ(base_name("/a/b/GAME.ZIP"), "GAME.ZIP");
}

}  // namespace
}  // namespace database
