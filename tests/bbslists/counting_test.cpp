// Download counting: DnLoads.Log after the bookmark, and XferDn.Dat.

#include "bbslists/download_count.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "database/count_journal.h"
#include "database/record_io.h"
#include "tests/bbslists/session_fixture.h"
#include "tests/support/db_checker.h"
#include "tests/support/storage_support.h"

namespace bbslists {
namespace {

using testing_support::Board;
using testing_support::BoardSession;
using testing_support::read_file;
using testing_support::write_file;
namespace db = database;

// A DnLoads.Log line: a 15-character stamp, a blank, the path, " - ", the caller.
std::string log_line(const std::string& stamp, const std::string& path, const std::string& rest = " - Joe Caller") {
  // The path starts at column 17 only when the stamp has exactly 15 characters. An empty rest
  // gives a line without " - ".
  return stamp + " " + path + rest + "\r\n";
}

// Gives every test a board with one file in each of two areas and one upload, all starting at no
// downloads. The helpers open the board for their own step and leave it closed, so a test can
// write the log, count, and read the stored counts in turn.
class CountingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    b.add_area("A");
    b.add_area("B");
    game = b.add_file({.name = "GAME.ZIP", .area = "B"});
    tool = b.add_file({.name = "TOOL.ARJ", .area = "A"});
    up = b.add_file({.name = "NEWUP.ZIP"});
    b.close();
  }
  // Returns what COUNTDNLOADS printed. The inner block ends the session before the board is closed
  // and its files are checked, so every counting run in these tests also proves that the database
  // is still consistent.
  std::string count() {
    ::testing::internal::CaptureStdout();
    {
      BoardSession bs(b);
      COUNTDNLOADS(bs.session());
    }
    b.close();
    EXPECT_EQ(testing_support::check_database(b.dir()), std::vector<std::string>{});
    return ::testing::internal::GetCapturedStdout();
  }
  int downloads(std::int32_t r) {
    b.reopen();
    db::FILEDATATYPE f;
    db::get_record(b.db().files, r, f);
    b.close();
    return f.NUMOFDL;
  }
  std::string log_path() { return b.bbs_dir() + "/DnLoads.Log"; }
  std::string bookmark() { return read_file(b.path("LastDn.Log")); }
  Board b;
  std::int32_t game = 0, tool = 0, up = 0;
};

TEST_F(CountingTest, LinesAfterTheBookmarkAreCountedAndTheLastBecomesTheBookmark) {
  // Of the four lines, a and c both name GAME, c in lower case and with another extension; d lacks
  // the " - " and is skipped; e finds TOOL.ARJ although it says ZIP.
  const std::string a = log_line("12-20-26 10:00a", "C:\\FILES\\GAME.ZIP"), c = log_line("12-20-26 10:05a", "c:\\files\\game.exe"),
                    d = log_line("12-20-26 10:07a", "D:\\TOOL.ZIP", ""), e = log_line("12-20-26 10:09a", "TOOL.ZIP");
  write_file(log_path(), a + c + d + e);
  // First run, no bookmark: every line. A lower-case path matches; a line
  // without " - " names nothing; GAME.* and TOOL.* by base name.
  EXPECT_EQ(count(), "Put GAME +1\nPut game +1\nPut TOOL +1\n");
  EXPECT_EQ(downloads(game), 2);
  EXPECT_EQ(downloads(tool), 1);
  EXPECT_EQ(downloads(up), 0);  // uploads are not searched
  // The bookmark is the whole last line with its line end, not just the stamp.
  EXPECT_EQ(bookmark(), e);
  // Nothing new: nothing counted, the bookmark as it was.
  EXPECT_EQ(count(), "");
  EXPECT_EQ(bookmark(), e);
  // New lines after the bookmark.
  write_file(log_path(), a + c + d + e + a);
  // The added line repeats the first one word for word. It counts because it stands after the
  // bookmark, which takes GAME from 2 to 3.
  EXPECT_EQ(count(), "Put GAME +1\n");
  EXPECT_EQ(downloads(game), 3);
}

TEST_F(CountingTest, DownloadsInOneMinuteAreEachCountedOnceAcrossRuns) {
  const std::string stamp = "12-20-26 10:00a";
  const std::string one = log_line(stamp, "GAME.ZIP", " - First"), two = log_line(stamp, "GAME.ZIP", " - Second"),
                    three = log_line(stamp, "GAME.ZIP", " - Third");
  // This run has no bookmark, so it counts both lines and leaves the second as the bookmark. Were
  // the next run to stop at the first line with that stamp, the second would be counted again and
  // the total would be 4, not 3.
  write_file(log_path(), one + two);
  count();
  write_file(log_path(), one + two + three);
  EXPECT_EQ(count(), "Put GAME +1\n");  // only the third: the whole bookmark line is found
  EXPECT_EQ(downloads(game), 3);
}

TEST_F(CountingTest, ARestartedLogOrAnEmptyBookmarkIsCountedWhole) {
  // This line does not occur in the log written next, so the run cannot find its place and starts
  // at the top.
  write_file(b.path("LastDn.Log"), log_line("11-30-26 23:59p", "OLD.ZIP"));
  write_file(log_path(), log_line("12-01-26 00:01a", "GAME.ZIP") + log_line("12-01-26 00:02a", "TOOL.ZIP"));
  EXPECT_EQ(count(), "Put GAME +1\nPut TOOL +1\n");
  EXPECT_EQ(bookmark(), log_line("12-01-26 00:02a", "TOOL.ZIP"));
  write_file(b.path("LastDn.Log"), "");
  EXPECT_EQ(count(), "Put GAME +1\nPut TOOL +1\n");
  // A short bookmark is compared by its stamp alone.
  write_file(b.path("LastDn.Log"), "12-01-26 00:01a\r\n");
  // The stamp matches the first line, so only the second is counted.
  EXPECT_EQ(count(), "Put TOOL +1\n");
  // One for each of the three runs; GAME was counted in the first two only.
  EXPECT_EQ(downloads(tool), 3);
}

TEST_F(CountingTest, NoLogNoChange) {
  // No log is written here, so the run must leave the old bookmark alone instead of emptying it.
  write_file(b.path("LastDn.Log"), "kept\r\n");
  EXPECT_EQ(count(), "");
  EXPECT_EQ(bookmark(), "kept\r\n");
}

TEST_F(CountingTest, ACountAtItsMaximumStaysThere) {
  b.reopen();
  db::FILEDATATYPE f;
  db::get_record(b.db().files, game, f);
  // The largest unsigned 16-bit value: one more would wrap to 0.
  f.NUMOFDL = 65535;
  db::put_record(b.db().files, game, f);
  b.close();
  write_file(log_path(), log_line("12-20-26 10:00a", "GAME.ZIP"));
  count();
  EXPECT_EQ(downloads(game), 65535);
}

TEST_F(CountingTest, XferDnCountsUploadsFirstThenAreasAndIsDeleted) {
  // The first name is found among the uploads in spite of its path. The second still matches
  // TOOL.ARJ with blanks and text behind it, and the third matches nothing, which must not keep
  // the file from being deleted.
  write_file(b.path("XferDn.Dat"), "D:\\UPLOAD\\NEWUP.ZIP\r\nTOOL.ZIP" + std::string(90, ' ') + "ignored\r\nNOSUCH.ZIP\r\n");
  {
    BoardSession bs(b);
    READXFERDN(bs.session());
  }
  b.close();
  EXPECT_EQ(downloads(up), 1);
  EXPECT_EQ(downloads(tool), 1);
  EXPECT_FALSE(std::filesystem::exists(b.path("XferDn.Dat")));
}

// The journal a counting run commits before it writes a count.
class CountJournalTest : public CountingTest {
 protected:
  // Needs the record numbers from SetUp. Each entry pairs a record with the name it should hold
  // and the count to store, which replaces the old count and is not added to it.
  db::CountJournal journal() {
    db::CountJournal j;
    j.counts = {{game, "GAME.ZIP", 40}, {tool, "TOOL.ARJ", 65535}};
    j.bookmark = db::BookmarkChange::line;
    // The byte 0xDB has its high bit set and is negative where char is signed, so the line also
    // tests that such bytes survive encoding.
    j.bookmark_line = std::string(255, '\xdb');  // the longest line a log gives, code page 437 and all
    j.remove_transfer_file = true;
    return j;
  }
  void replay() {
    b.reopen();
    db::replay_count_journal(b.dir(), b.db().files);
    b.close();
    EXPECT_EQ(testing_support::check_database(b.dir()), std::vector<std::string>{});
  }
  std::string journal_path() { return b.path(std::string(db::kCountJournalFile)); }
};

TEST_F(CountJournalTest, OnlyAWholeJournalIsRead) {
  const std::string bytes = db::encode_count_journal(journal());
  db::CountJournal back;
  ASSERT_TRUE(db::decode_count_journal(bytes, back));
  EXPECT_EQ(back, journal());
  db::CountJournal empty;
  // back still holds the full journal from above, so equality with the empty one shows that
  // decoding replaces every field.
  ASSERT_TRUE(db::decode_count_journal(db::encode_count_journal(empty), back));
  EXPECT_EQ(back, empty);
  // Cut anywhere, or any byte changed: not a journal.
  for (std::size_t n = 0; n < bytes.size(); ++n) EXPECT_FALSE(db::decode_count_journal(bytes.substr(0, n), back)) << n;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::string bad = bytes;
    // Flipping one bit always changes the byte, and the fresh copy in each round keeps the damage
    // to a single byte.
    bad[i] = static_cast<char>(bad[i] ^ 0x10);
    EXPECT_FALSE(db::decode_count_journal(bad, back)) << "byte " << i;
  }
  EXPECT_FALSE(db::decode_count_journal(bytes + "x", back));
}

TEST_F(CountJournalTest, TheRepairPutsItsAbsoluteCountsAsOftenAsItRuns) {
  db::CountJournal j = journal();
  j.counts.push_back({up, "OTHER.ZIP", 9});   // the record holds another file now: left alone
  j.counts.push_back({9999, "GAME.ZIP", 9});  // no such record
  write_file(b.path("XferDn.Dat"), "GAME.ZIP\r\n");
  // The second round replays the same journal over its own result. Counts that were added would
  // give 80 for GAME; stored ones stay at 40.
  for (int run = 0; run < 2; ++run) {
    write_file(journal_path(), db::encode_count_journal(j));
    replay();
    EXPECT_EQ(downloads(game), 40);
    EXPECT_EQ(downloads(tool), 65535);
    EXPECT_EQ(downloads(up), 0);
    // The journal keeps the line without its line end, which the replay adds.
    EXPECT_EQ(bookmark(), j.bookmark_line + "\r\n");
    // The transfer file was written only once, so the second round also shows that the replay
    // accepts it being gone already.
    EXPECT_FALSE(std::filesystem::exists(b.path("XferDn.Dat")));
    EXPECT_FALSE(std::filesystem::exists(journal_path()));
  }
  // Nothing to replay: nothing changes.
  write_file(b.path("LastDn.Log"), "kept\r\n");
  replay();
  EXPECT_EQ(bookmark(), "kept\r\n");
  EXPECT_EQ(downloads(game), 40);
}

TEST_F(CountJournalTest, ATornJournalOrItsTemporaryCopyIsRemovedUnapplied) {
  write_file(b.path("XferDn.Dat"), "GAME.ZIP\r\n");
  write_file(b.path("LastDn.Log"), "kept\r\n");
  const std::string bytes = db::encode_count_journal(journal());
  // One byte short of a whole journal, as a write cut off at its end would leave it.
  write_file(journal_path(), bytes.substr(0, bytes.size() - 1));
  write_file(b.path(std::string(db::kCountJournalTemp)), bytes);  // stopped before its rename: never committed
  replay();
  // Applying either file would have given 40 here and 65535 for TOOL, replaced the bookmark and
  // removed the transfer file.
  EXPECT_EQ(downloads(game), 0);
  EXPECT_EQ(downloads(tool), 0);
  EXPECT_EQ(bookmark(), "kept\r\n");
  EXPECT_TRUE(std::filesystem::exists(b.path("XferDn.Dat")));  // the next -F counts it, once
  EXPECT_FALSE(std::filesystem::exists(journal_path()));
  EXPECT_FALSE(std::filesystem::exists(b.path(std::string(db::kCountJournalTemp))));
}

TEST_F(CountJournalTest, ARunLeavesNoJournalAndNoTemporaryFile) {
  write_file(b.path("XferDn.Dat"), "GAME.ZIP\r\nGAME.ZIP\r\nTOOL.ARJ\r\n");
  write_file(log_path(), log_line("12-20-26 10:00a", "GAME.ZIP"));
  {
    BoardSession bs(b);
    READXFERDN(bs.session());
  }
  b.close();
  EXPECT_EQ(count(), "Put GAME +1\n");
  // Two from the transfer file and one from the log: the two ways of counting add up in the same
  // record.
  EXPECT_EQ(downloads(game), 3);
  EXPECT_EQ(downloads(tool), 1);
  // Looks for parts of names, so a leftover is caught whatever stands before or after them.
  for (const auto& e : std::filesystem::directory_iterator(b.dir())) {
    const std::string name = e.path().filename();
    EXPECT_EQ(name.find("KAVOCNT"), std::string::npos) << name;
    EXPECT_EQ(name.find("kavo-new"), std::string::npos) << name;
  }
}

// The first " - " ends the path, so a later one in the caller's part does no harm. In the last
// case the dash comes before column 17, where no path has begun, and the result is empty.
TEST(DownloadLogPath, FromColumn17ToTheFirstDash) {
  EXPECT_EQ(download_log_path("12-20-26 10:00a C:\\FILES\\GAME.ZIP - Joe - x"), "C:\\FILES\\GAME.ZIP");
  EXPECT_EQ(download_log_path("12-20-26 10:00a C:\\FILES\\GAME.ZIP"), "");
  EXPECT_EQ(download_log_path("short - line"), "");
}

}  // namespace
}  // namespace bbslists
