// Download counting: DnLoads.Log after the bookmark, and XferDn.Dat.

#include "bbslists/download_count.h"

#include <gtest/gtest.h>

#include <filesystem>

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
  return stamp + " " + path + rest + "\r\n";
}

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
  const std::string a = log_line("12-20-26 10:00a", "C:\\FILES\\GAME.ZIP"), c = log_line("12-20-26 10:05a", "c:\\files\\game.exe"),
                    d = log_line("12-20-26 10:07a", "D:\\TOOL.ZIP", ""), e = log_line("12-20-26 10:09a", "TOOL.ZIP");
  write_file(log_path(), a + c + d + e);
  // First run, no bookmark: every line. A lower-case path matches; a line
  // without " - " names nothing; GAME.* and TOOL.* by base name.
  EXPECT_EQ(count(), "Put GAME +1\nPut game +1\nPut TOOL +1\n");
  EXPECT_EQ(downloads(game), 2);
  EXPECT_EQ(downloads(tool), 1);
  EXPECT_EQ(downloads(up), 0);  // uploads are not searched
  EXPECT_EQ(bookmark(), e);
  // Nothing new: nothing counted, the bookmark as it was.
  EXPECT_EQ(count(), "");
  EXPECT_EQ(bookmark(), e);
  // New lines after the bookmark.
  write_file(log_path(), a + c + d + e + a);
  EXPECT_EQ(count(), "Put GAME +1\n");
  EXPECT_EQ(downloads(game), 3);
}

TEST_F(CountingTest, DownloadsInOneMinuteAreEachCountedOnceAcrossRuns) {
  const std::string stamp = "12-20-26 10:00a";
  const std::string one = log_line(stamp, "GAME.ZIP", " - First"), two = log_line(stamp, "GAME.ZIP", " - Second"),
                    three = log_line(stamp, "GAME.ZIP", " - Third");
  write_file(log_path(), one + two);
  count();
  write_file(log_path(), one + two + three);
  EXPECT_EQ(count(), "Put GAME +1\n");  // only the third: the whole bookmark line is found
  EXPECT_EQ(downloads(game), 3);
}

TEST_F(CountingTest, ARestartedLogOrAnEmptyBookmarkIsCountedWhole) {
  write_file(b.path("LastDn.Log"), log_line("11-30-26 23:59p", "OLD.ZIP"));
  write_file(log_path(), log_line("12-01-26 00:01a", "GAME.ZIP") + log_line("12-01-26 00:02a", "TOOL.ZIP"));
  EXPECT_EQ(count(), "Put GAME +1\nPut TOOL +1\n");
  EXPECT_EQ(bookmark(), log_line("12-01-26 00:02a", "TOOL.ZIP"));
  write_file(b.path("LastDn.Log"), "");
  EXPECT_EQ(count(), "Put GAME +1\nPut TOOL +1\n");
  // A short bookmark is compared by its stamp alone.
  write_file(b.path("LastDn.Log"), "12-01-26 00:01a\r\n");
  EXPECT_EQ(count(), "Put TOOL +1\n");
  EXPECT_EQ(downloads(tool), 3);
}

TEST_F(CountingTest, NoLogNoChange) {
  write_file(b.path("LastDn.Log"), "kept\r\n");
  EXPECT_EQ(count(), "");
  EXPECT_EQ(bookmark(), "kept\r\n");
}

TEST_F(CountingTest, ACountAtItsMaximumStaysThere) {
  b.reopen();
  db::FILEDATATYPE f;
  db::get_record(b.db().files, game, f);
  f.NUMOFDL = 65535;
  db::put_record(b.db().files, game, f);
  b.close();
  write_file(log_path(), log_line("12-20-26 10:00a", "GAME.ZIP"));
  count();
  EXPECT_EQ(downloads(game), 65535);
}

TEST_F(CountingTest, XferDnCountsUploadsFirstThenAreasAndIsDeleted) {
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

TEST(DownloadLogPath, FromColumn17ToTheFirstDash) {
  EXPECT_EQ(download_log_path("12-20-26 10:00a C:\\FILES\\GAME.ZIP - Joe - x"), "C:\\FILES\\GAME.ZIP");
  EXPECT_EQ(download_log_path("12-20-26 10:00a C:\\FILES\\GAME.ZIP"), "");
  EXPECT_EQ(download_log_path("short - line"), "");
}

}  // namespace
}  // namespace bbslists
