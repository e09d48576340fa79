// The list writers on a small board, compared with whole expected files.

#include <gtest/gtest.h>
#include <malloc.h>

#include <filesystem>

#include "bbslists/area_lists.h"
#include "bbslists/summary_lists.h"
#include "tests/bbslists/session_fixture.h"
#include "database/record_io.h"
#include "platform/fs/fault_injection.h"
#include "tests/support/db_checker.h"
#include "tests/support/run_program.h"
#include "tests/support/storage_support.h"

namespace bbslists {
namespace {

using testing_support::Board;
using testing_support::BoardSession;
using testing_support::read_file;
using testing_support::write_file;
namespace stdfs = std::filesystem;

// Ends each line, the last one included, with CR LF, so an empty string in the list stands for a
// blank line in the expected file.
std::string crlf(std::initializer_list<std::string> lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

const std::string kEsc = "\x1b";
// The width of name, size and gap in a list entry: "GAME.ZIP", 8 blanks, "12345" and 2 blanks make
// 23, so continuation lines start under the first line's text.
const std::string k23(23, ' ');

// Download areas A1 (level 10) and B2 (level 100, empty), reference area X.
class ListsTest : public ::testing::Test {
 protected:
  // A1 becomes area record 1, the number that rename_area and the special list use. OFF.ZIP is
  // given no size, and the lists below expect 1000 for it. The board is closed at the end because
  // each test opens it again through a session or reopen().
  void SetUp() override {
    b.add_area("A1", 10, 1);
    b.add_area("B2", 100, 1);
    b.add_xref_area("X");
    b.reopen();
    rename_area(1, "Archive Area");
    std::int16_t disk = b.add_backup_disk(1, 123456);
    b.add_file({.name = "GAME.ZIP", .area = "A1", .xrefs = {"X"}, .size = 12345,
                .description = {"First line of the game ", "second line ", "third \x81\xC9"}, .uploader = "Bob"});
    b.add_file({.name = "LONGNAME.TXT", .area = "A1", .size = 7, .description = {"Twelve"}, .uploader = "Al"});
    b.add_file({.name = "OFF.ZIP", .area = "A1", .xrefs = {"X"}, .description = {"Gone offline"}, .online = 'N',
                .backup_disk = disk});
    b.close();
    stdfs::create_directory(b.path("Lists"));
  }
  // Reads the record before writing it back, so that only the description changes and the area's
  // level and other fields stay as add_area set them.
  void rename_area(std::int32_t r, const std::string& descr) {
    database::AREADATATYPE a;
    database::get_record(b.db().areas, r, a);
    a.DESCR = descr;
    database::put_record(b.db().areas, r, a);
  }
  // Runs the body in a session and closes the board before checking the database, so every test
  // that goes through here also proves that writing lists left the records consistent. The caller
  // matters to the expected text: batch and manager get different headings and totals.
  template <class Body>
  void with_session(Body body, Caller caller = Caller::batch) {
    BoardSession bs(b);
    bs.session().caller = caller;
    body(bs.session());
    b.close();
    EXPECT_EQ(testing_support::check_database(b.dir()), std::vector<std::string>{});
  }
  Board b;
};

// Files.BBS puts the whole description on one line and adds a blank after each piece. The first
// two pieces already end in a blank, hence the double blanks inside and the single one at the end.
const std::string kGameBbs = "GAME.ZIP     First line of the game  second line  third \x81\xC9 ";
// The other lists keep one line per description piece. The size is right-aligned to end in column
// 21, and the text starts in column 24.
const std::string kGameEntry[] = {"GAME.ZIP        12345  First line of the game ", k23 + "second line ",
                                  k23 + "third \x81\xC9"};

TEST_F(ListsTest, FilesBbsDirAndReferenceLists) {
  write_file(b.area_dir("A1") + "/Files.BBS", "OLD.ZIP      the previous list\r\n");
  ::testing::internal::CaptureStdout();
  // The area name is expected twice because two of the writers go over the areas; B2 has no files
  // and is not named. Of "XYZ" only the first letter reaches the file name: X and A1 give XA1.DIR.
  with_session([](Session& s) {
    write_download_lists(s);
    WRITEDIRFILES(s, "XYZ");
    WRITEREFLISTS(s);
  });
  // Batch: each area written, and every reference area, is named on the screen.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Archive Area\nArchive Area\nCross-reference X\n");
  // GAME.ZIP's uploader Bob gets a line of his own, while LONGNAME.TXT, uploaded by Al, is
  // expected without one.
  EXPECT_EQ(read_file(b.area_dir("A1") + "/Files.BBS"),
            crlf({kGameBbs, std::string(31, ' ') + "<Uploaded by: Bob>", "LONGNAME.TXT Twelve ", "OFF.ZIP      Gone offline "}));
  EXPECT_EQ(read_file(b.area_dir("A1") + "/Files.Bak"), "OLD.ZIP      the previous list\r\n");
  EXPECT_FALSE(stdfs::exists(b.area_dir("B2") + "/Files.BBS"));  // no files: untouched
  EXPECT_EQ(read_file(b.path("Lists/XA1.DIR")),
            crlf({kGameEntry[0], kGameEntry[1], kGameEntry[2], "LONGNAME.TXT        7  Twelve",
                  "OFF.ZIP          1000  Gone offline"}));
  EXPECT_FALSE(stdfs::exists(b.path("Lists/XB2.DIR")));
  // The reference list puts OffLine in place of the size, where the area's DIR list above still
  // shows 1000 for the same file.
  EXPECT_EQ(read_file(b.path("Lists/XFiles.ASC")),
            crlf({kGameEntry[0], kGameEntry[1], kGameEntry[2], "OFF.ZIP      OffLine   Gone offline"}));
  // Every line sets its own colours, continuation lines too. The list opens with reset and bold,
  // and its last line resets the colours and moves the cursor back to the left edge.
  EXPECT_EQ(read_file(b.path("Lists/XFiles.ANS")),
            crlf({kEsc + "[0;1m", kEsc + "[33mGAME.ZIP     " + kEsc + "[32m   12345  " + kEsc + "[36mFirst line of the game ",
                  k23 + kEsc + "[36msecond line ", k23 + kEsc + "[36mthird \x81\xC9",
                  kEsc + "[33mOFF.ZIP      " + kEsc + "[32mOffLine   " + kEsc + "[36mGone offline",
                  kEsc + "[0m" + kEsc + "[255D"}));
}

// A description whose line links back to itself: the area list holds the
// entry with at most as many lines as KAVODesc.DAT has records, read from
// the disk or from the cache of a run of lists alike.
TEST_F(ListsTest, ADescriptionThatLinksBackEndsWithinTheFile) {
  b.reopen();
  database::FILEDATATYPE f;
  std::int32_t longname = 0;
  // File records are numbered from 1, and FILELEN counts record 0 as well, so the last valid
  // number is one below it.
  for (std::int32_t r = 1; r < storage::FILELEN(b.db().files); ++r) {
    database::get_record(b.db().files, r, f);
    if (f.FILENAM == "LONGNAME.TXT") longname = r;
  }
  ASSERT_GT(longname, 0);
  database::get_record(b.db().files, longname, f);
  database::DESCDATATYPE d;
  database::get_record(b.db().descs, f.DESCRECNUM, d);
  // The chain normally ends at -1. Linked to itself it never gets there, so a reader that waits
  // for -1 alone would not return.
  d.NEXTDESCRECNUM = f.DESCRECNUM;
  database::put_record(b.db().descs, f.DESCRECNUM, d);
  const auto file_len = static_cast<std::size_t>(storage::FILELEN(b.db().descs));
  b.close();
  for (bool cached : {false, true}) {
    SCOPED_TRACE(cached ? "cached" : "from disk");
    // Declared before the session that points to it, so it is destroyed after that session.
    ListCache cache;
    ::testing::internal::CaptureStdout();
    // The session is opened by hand because with_session would also run the database check, and
    // this database has just been given a looping chain.
    BoardSession bs(b);
    if (cached) {
      cache.fill(bs.session().db);
      bs.session().cache = &cache;
    }
    write_download_lists(bs.session());
    b.close();
    ::testing::internal::GetCapturedStdout();
    std::string entry;
    for (const std::string& line : testing_support::file_lines(b.area_dir("A1") + "/Files.BBS")) {
      if (line.starts_with("LONGNAME.TXT")) entry = line;
    }
    std::size_t lines = 0;
    // Each pass over the looping record adds one more "Twelve" to the entry's single line, so the
    // number of hits is the number of description lines that were followed.
    for (std::size_t at = entry.find("Twelve"); at != std::string::npos; at = entry.find("Twelve", at + 1)) ++lines;
    EXPECT_GE(lines, 1u) << entry;
    EXPECT_LE(lines, file_len) << entry;
  }
}

// The lists of a run made from its cache are the lists made from the disk,
// byte for byte, and the cache holds the two record files as they are: no
// more memory than their bytes (decoded records and lines would take
// several times that).
TEST_F(ListsTest, ARunsCacheGivesTheSameListsAndHoldsOnlyTheRecordBytes) {
  b.reopen();
  // The remainders mix the cases: every fourth file is also in reference area X, every third has
  // an uploader and every ninth is offline. File 0 is all three at once, file 1 none of them.
  for (int i = 0; i < 2000; ++i) {
    b.add_file({.name = "M" + std::to_string(1000 + i) + ".ZIP", .area = "B2", .xrefs = i % 4 ? std::vector<std::string>{} : std::vector<std::string>{"X"},
                .description = {"Line one of file " + std::to_string(i) + " ", "and line two"},
                .uploader = i % 3 ? "" : "Somebody", .online = i % 9 ? 'Y' : 'N', .on_disk = false});
  }
  b.close();
  const std::vector<std::string> lists = {"Lists/AllFiles.Lst", "Lists/XA1.DIR", "Lists/XB2.DIR", "Lists/XFiles.ASC",
                                          "Lists/XFiles.ANS"};
  // Writes the same lists with or without a cache and returns their contents in a fixed order, so
  // that two runs can be compared index by index. Level 1000 lets both areas, at 10 and 100, into
  // AllFiles.Lst.
  auto write_all = [&](ListCache* cache) {
    ::testing::internal::CaptureStdout();
    with_session([&](Session& s) {
      s.cache = cache;
      write_download_lists(s);
      WRITEDIRFILES(s, "X");
      WRITEREFLISTS(s);
      WRITEALLFILES(s, "1000");
    });
    ::testing::internal::GetCapturedStdout();
    std::vector<std::string> out;
    for (const std::string& l : lists) out.push_back(read_file(b.path(l)));
    out.push_back(read_file(b.area_dir("A1") + "/Files.BBS"));
    out.push_back(read_file(b.area_dir("B2") + "/Files.BBS"));
    return out;
  };
  const std::vector<std::string> from_disk = write_all(nullptr);
  ListCache cache;
  const std::vector<std::string> from_cache = write_all(&cache);
  ASSERT_EQ(from_cache.size(), from_disk.size());
  // Compared inside EXPECT_TRUE so that a mismatch reports only the list's index and doesn't print
  // two lists of thousands of lines.
  for (std::size_t i = 0; i < from_disk.size(); ++i) EXPECT_TRUE(from_cache[i] == from_disk[i]) << i;
  // Index 2 is XB2.DIR. Finding the last file added, 1000 + 1999, shows that the equal lists are
  // not merely equal because both are empty.
  EXPECT_NE(from_disk[2].find("M2999.ZIP"), std::string::npos);

  const std::size_t record_bytes =
      stdfs::file_size(b.path("KAVOFile.DAT")) + stdfs::file_size(b.path("KAVODesc.DAT"));
  // The session is opened before the first reading and closed after the second, so its own
  // allocations and releases stay out of the difference.
  BoardSession bs(b);
  ListCache fresh;
  const std::size_t before = mallinfo2().uordblks;
  fresh.fill(bs.session().db);
  const std::size_t after = mallinfo2().uordblks;
  b.close();
  EXPECT_LE(after - before, record_bytes + 4096);
}

// The old Files.BBS becomes Files.Bak whether the two names can be swapped
// or the old list must be copied; a Files.Bak there before is replaced, in
// its own spelling; with no old list there is no backup; nothing is left
// under a temporary name.
TEST_F(ListsTest, TheOldFilesBbsBecomesTheBackup) {
  const struct Case {
    const char* what;
    bool old_list;
    const char* old_backup;  // its name, or none
    bool exchange_refused;
  } cases[] = {
      {"names swapped", true, nullptr, false},
      {"copied where names cannot be swapped", true, nullptr, true},
      {"an older backup replaced", true, "FILES.BAK", false},
      {"an older backup replaced by a copy", true, "Files.Bak", true},
      {"no old list", false, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = b.area_dir("A1");
    // All cases share one board, so the lists and backups left by the case before must go first,
    // in either spelling.
    for (const auto& e : stdfs::directory_iterator(dir)) {
      if (e.path().filename().string().rfind("Files.", 0) == 0 || e.path().filename().string().rfind("FILES.", 0) == 0) {
        stdfs::remove(e.path());
      }
    }
    if (c.old_list) write_file(dir + "/Files.BBS", "OLD.ZIP      the previous list\r\n");
    if (c.old_backup != nullptr) write_file(dir + "/" + c.old_backup, "older\r\n");
    // The fault is created inside the body and ends with it, before the board is closed and the
    // database checked.
    with_session([&](Session& s) {
      // The exchange is the first rename; a refused one leaves the copy and the plain rename.
      platform::fs::ScopedFault refused(platform::fs::FaultOp::rename, c.exchange_refused ? EINVAL : 0);
      write_download_lists(s);
    });
    EXPECT_EQ(read_file(dir + "/Files.BBS").substr(0, kGameBbs.size()), kGameBbs);
    const std::string backup = dir + "/" + (c.old_backup != nullptr ? c.old_backup : "Files.Bak");
    if (c.old_list) EXPECT_EQ(read_file(backup), "OLD.ZIP      the previous list\r\n");
    else EXPECT_FALSE(stdfs::exists(backup));
    std::vector<std::string> names;
    for (const auto& e : stdfs::directory_iterator(dir)) {
      const std::string n = e.path().filename().string();
      // Names containing "kavo" are gathered too, so a leftover of that kind would make the result
      // differ from the wanted names.
      if (n.find("kavo") != std::string::npos || n.rfind("Files.", 0) == 0 || n.rfind("FILES.", 0) == 0) names.push_back(n);
    }
    std::sort(names.begin(), names.end());
    std::vector<std::string> want{"Files.BBS"};
    if (c.old_list) want.insert(want.begin(), c.old_backup != nullptr ? c.old_backup : "Files.Bak");
    // Directory order is not defined, so both sides are sorted. It matters for the wanted names
    // too: Files.Bak was inserted first but sorts after Files.BBS, since "B" comes before "a".
    std::sort(want.begin(), want.end());
    EXPECT_EQ(names, want);
  }
}

TEST_F(ListsTest, AListsCopyIsWrittenInsteadAndNothingIsBackedUp) {
  // The mere presence of this file, named after the area, redirects the list; its old contents are
  // replaced and no backup is made of the area's own list.
  write_file(b.path("Lists/FilesA1.BBS"), "stale\r\n");
  write_file(b.area_dir("A1") + "/Files.BBS", "the area's own\r\n");
  with_session([](Session& s) { write_download_lists(s); });
  EXPECT_EQ(read_file(b.path("Lists/FilesA1.BBS")).substr(0, kGameBbs.size()), kGameBbs);
  EXPECT_EQ(read_file(b.area_dir("A1") + "/Files.BBS"), "the area's own\r\n");
  EXPECT_FALSE(stdfs::exists(b.area_dir("A1") + "/Files.Bak"));
}

TEST_F(ListsTest, AllFilesInBothFormsAndAListEndWithNoArea) {
  write_file(b.path("Lists/AllFiles.Hdr"), "Our board's files\r\n");
  const std::string heading = "A1  Archive Area  " + std::string(54, '\xCD') + "\xB5";
  const std::string entries = crlf({kGameEntry[0], kGameEntry[1], kGameEntry[2], "LONGNAME.TXT        7  Twelve"});
  const std::string trailer = crlf({"", "   OnLine Files:2", "   OffLine Files:1"});
  // Level 50 takes in A1 at level 10 and leaves out B2 at 100. Online files come first, offline
  // ones follow under their own heading, and the total of 3 is 2 online plus 1 offline.
  with_session([](Session& s) { WRITEALLFILES(s, "50"); });
  EXPECT_EQ(read_file(b.path("Lists/AllFiles.Lst")),
            crlf({"Our board's files", "", "", heading, ""}) + entries +
                crlf({"", "\xDA" + std::string(9, '\xC4') + "  The following Archive Area files are offline  " +
                              std::string(9, '\xC4') + "\xBF ",
                      "", "OFF.ZIP          1000  Gone offline"}) +
                trailer + crlf({"", "    " + std::string(30, '\xC4'), "", "      Total Files all Areas :3"}));
  // The header file is still there, but the manager's list is expected without its text, with no
  // frame around the offline heading and with a differently worded total.
  with_session([](Session& s) { WRITEALLFILES(s, "50"); }, Caller::manager);
  EXPECT_EQ(read_file(b.path("Lists/AllFiles.Lst")),
            crlf({"", "", heading, ""}) + entries +
                crlf({"", "The following Archive Area files are offline  ", "", "OFF.ZIP          1000  Gone offline"}) +
                trailer + crlf({"", std::string(54, '\xCD'), "", "  BBS Total Files:3"}));
  // A level no area is at or below; a level that is no number counts as 0.
  for (const char* level : {"5", "", "ten"}) {
    with_session([&](Session& s) { WRITEALLFILES(s, level); }, Caller::manager);
    EXPECT_EQ(read_file(b.path("Lists/AllFiles.Lst")), crlf({"", "", "", "  BBS Total Files:0"})) << level;
  }
}

TEST_F(ListsTest, SpecialListNameAndHeader) {
  write_file(b.path("Lists/NEW.Hdr"), "Special header\r\n");
  with_session([](Session& s) {
    SpecialAreaList twice{{1, 1}};  // A1 named twice: listed twice
    WRITESPECIALLIST(s, "NEW", twice);
  });
  const std::string list = read_file(b.path("Lists/NEW.LST"));
  EXPECT_EQ(list.substr(0, 18), "Special header\r\n\r\n");
  // This heading is the unframed one although the caller is batch; in the framed form a line
  // character, not CR LF, would follow the two blanks. The total of 6 is A1's three files counted
  // twice.
  EXPECT_NE(list.find("The following Archive Area files are offline  \r\n"), std::string::npos);
  EXPECT_NE(list.find("      Total Files all Areas :6\r\n"), std::string::npos);
}

TEST_F(ListsTest, BackupDiskList) {
  b.reopen();
  b.add_backup_disk(2, 500);  // a second group, its floppy empty
  // These twelve files join OFF.ZIP on disk 1: 12 x 1500 + 1000 = 19000 bytes, listed as 19K. K is
  // 1000 bytes here, for 123456 gives 123K, and the second disk's 500 gives 0K.
  for (int i = 1; i <= 12; ++i) {
    b.add_file({.name = "D" + std::to_string(i) + ".ZIP", .area = "A1", .size = 1500, .online = 'N', .backup_disk = 1});
  }
  b.close();
  with_session([](Session& s) { WRITEBACKUPLIST(s); }, Caller::manager);
  std::string expected = crlf({"Group 01 Disks " + std::string(30, '\xC4'), "", " Disk 1", "    1      OFF.ZIP"});
  // OFF.ZIP, entered first, is number 1, so Dn has number n + 1. The blanks shrink from 6 to 5 at
  // number 10 to keep the names in one column.
  for (int n = 2; n <= 13; ++n) {
    expected += crlf({"    " + std::to_string(n) + std::string(n < 10 ? 6 : 5, ' ') + "D" + std::to_string(n - 1) + ".ZIP"});
  }
  expected += crlf({"", "       19K  File Space Used", "       123K  Approx File Space Available", "", ""});
  expected += crlf({"Group 02 Disks " + std::string(30, '\xC4'), "", " Disk 1", "", "       0K  File Space Used",
                    "       0K  Approx File Space Available", "", "", "",
                    " *** 2 BackUp Disks, containing 13 Files ***", "", ""});
  EXPECT_EQ(read_file(b.path("Lists/BakUpDsk.Lst")), expected);
}

TEST_F(ListsTest, TheUploadDirectorysFilesBbsHoldsEveryUpload) {
  b.reopen();
  // No area is given, which puts the files among the uploads. Each takes exactly one line, so
  // counting line feeds counts files.
  for (int i = 0; i < 205; ++i) b.add_file({.name = "U" + std::to_string(1000 + i) + ".ZIP", .description = {"up"}});
  b.close();
  with_session([](Session& s) { WRITEFILESBBS(s, ListKind::uploads); });
  std::string list = read_file(b.upload_dir() + "/Files.BBS");
  EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 205);  // not only the 201 of the upload list
  // The first 18 characters are the whole first line and the other 4 begin the second, which shows
  // that the list starts with the earliest upload.
  EXPECT_EQ(list.substr(0, 22), "U1000.ZIP    up \r\nU100");
}

TEST_F(ListsTest, AnAreaOf1600FilesListsThemAll) {
  b.reopen();
  for (int i = 0; i < 1600; ++i) {
    // B2 starts out empty, so the count below is exactly these files. Their names run from F10000
    // to F11599, and the list's last 17 characters must be the whole entry of the last one.
    b.add_file({.name = "F" + std::to_string(10000 + i) + ".ZIP", .area = "B2", .description = {"x"}, .on_disk = false});
  }
  b.close();
  with_session([](Session& s) { write_download_lists(s); });
  std::string list = read_file(b.area_dir("B2") + "/Files.BBS");
  EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 1600);
  EXPECT_EQ(list.substr(list.size() - 17), "F11599.ZIP   x \r\n");
}

}  // namespace
}  // namespace bbslists
