// New-upload loading, XferUp.Dat, the upload list and LOCATEFILE's modes.

#include "bbslists/new_uploads.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "bbslists/locate_file.h"
#include "bbslists/upload_list.h"
#include "database/record_io.h"
#include "tests/bbslists/session_fixture.h"
#include "tests/support/db_checker.h"
#include "tests/support/storage_support.h"

namespace bbslists {
namespace {

using testing_support::Board;
using testing_support::BoardSession;
using testing_support::check_database;
using testing_support::read_file;
using testing_support::write_file;
namespace db = database;
namespace stdfs = std::filesystem;
using Lines = std::vector<std::string>;

class UploadsTest : public ::testing::Test {
 protected:
  // The record of an upload, by name, with its first description line.
  struct Upload {
    std::int32_t record = 0;
    db::FILEDATATYPE f;
    std::string description;
  };
  Upload upload(BoardSession& bs, const std::string& name) {
    Upload u;
    Located at;
    if (!LOCATEFILE(bs.session(), LocateScope::everywhere, name, at)) return u;
    u.record = at.record;
    db::get_record(b.db().files, at.record, u.f);
    db::DESCDATATYPE d;
    db::get_record(b.db().descs, u.f.DESCRECNUM, d);
    u.description = d.DESCR;
    return u;
  }
  void load() {
    BoardSession bs(b);
    LOADNEWUPLOADS(bs.session());
    b.close();
    EXPECT_EQ(check_database(b.dir()), Lines{});
  }
  std::vector<std::string> upload_keys() { return testing_support::index_keys(b.path("UpLFILE.IDX"), 12, false); }
  void put(const std::string& name) { b.put_disk_file(b.upload_dir(), name, 10); }
  std::string log_path() { return b.bbs_dir() + "/UpLoads.Log"; }
  Board b;
};

TEST_F(UploadsTest, DescriptionsFromFilesBbsUploadersFromTheLog) {
  b.close();
  put("NEW.ZIP");
  put("plain.txt");
  put("DATA.ZIP");
  put("A.ZIP");
  write_file(b.upload_dir() + "/Files.BBS",
             "NEW.ZIP      The caller's own words\r\n"
             "GONE.ZIP     Named but not uploaded\r\n"
             "DATA.ZIP     Data\r\n");
  write_file(log_path(),
             "> 12-20-26 09:00 UL new.zip - First Caller\r\n"
             "> 12-20-26 09:05 UL NEW.ZIP - Second Caller\r\n"
             "> PLAIN.TXT came from nowhere\r\n"
             "> 12-20-26 09:07 UL DATA.ZIP - " + std::string(50, 'L') + "\r\n");
  load();
  EXPECT_EQ(upload_keys(), (Lines{"A.ZIP", "DATA.ZIP", "NEW.ZIP", "PLAIN.TXT"}));
  BoardSession bs(b);
  Upload n = upload(bs, "NEW.ZIP");
  EXPECT_EQ(n.description, "The caller's own words");
  EXPECT_EQ(n.f.UPLOADEDBY, "First Caller");  // the first line that names it wins
  EXPECT_EQ(n.f.AREAKEY[0], "");
  EXPECT_EQ(n.f.BACKUPGROUP, 0);
  Upload p = upload(bs, "PLAIN.TXT");
  EXPECT_EQ(p.description, "Not provided by user");
  EXPECT_EQ(p.f.UPLOADEDBY, "PLAIN.TXT came from nowhere");  // no " - ": column 3 on
  EXPECT_EQ(upload(bs, "DATA.ZIP").f.UPLOADEDBY, std::string(35, 'L'));
  // The log names DATA.ZIP only; A.ZIP is no part of another name.
  EXPECT_EQ(upload(bs, "A.ZIP").f.UPLOADEDBY, "");
  b.close();
  // A second load changes nothing.
  const std::string files = read_file(b.path("KAVOFile.DAT"));
  load();
  EXPECT_EQ(read_file(b.path("KAVOFile.DAT")), files);
}

// A backup of a list in the upload directory is no upload.
TEST_F(UploadsTest, BackupFilesInTheUploadDirectoryAddNoRecord) {
  b.close();
  for (const char* name : {"NEW.ZIP", "FILES.BAK", "old.bak", "X.BBS"}) put(name);
  write_file(b.upload_dir() + "/Files.BBS", "FILES.BAK    Named in the list\r\n");
  load();
  EXPECT_EQ(upload_keys(), Lines{"NEW.ZIP"});
}

// A caller's link in the upload directory would offer any file of the
// machine for download: links are never entered, each gets one note (in
// the batch program a console line), and the real uploads beside them load
// as ever. The upload directory's Files.BBS naming a link changes nothing.
TEST_F(UploadsTest, LinksInTheUploadDirectoryAreNeverEntered) {
  b.close();
  put("REAL.ZIP");
  const std::string outside = b.dir() + "/../SECRET.TXT";
  write_file(outside, "the sysop's own file");
  stdfs::create_symlink(outside, b.upload_dir() + "/LINK.ZIP");
  stdfs::create_symlink(outside, b.upload_dir() + "/listed.zip");
  stdfs::create_symlink(b.dir(), b.upload_dir() + "/DIR.ZIP");        // a directory: no file at all
  stdfs::create_symlink("/nowhere/at/all", b.upload_dir() + "/DANGLE.ZIP");
  write_file(b.upload_dir() + "/Files.BBS", "LISTED.ZIP   A link described by its caller\r\n"
                                            "REAL.ZIP     The real upload\r\n");
  write_file(log_path(), "> UL LINK.ZIP - Link Caller\r\n> UL REAL.ZIP - Real Caller\r\n");
  std::vector<std::string> notes;
  {
    BoardSession bs(b);
    ::testing::internal::CaptureStdout();
    notes = LOADNEWUPLOADS(bs.session());
    const std::string screen = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(screen, "LISTED.ZIP is a link: not entered\nLINK.ZIP is a link: not entered\n");
    EXPECT_EQ(upload(bs, "REAL.ZIP").f.UPLOADEDBY, "Real Caller");
    EXPECT_EQ(upload(bs, "REAL.ZIP").description, "The real upload");
  }
  b.close();
  EXPECT_EQ(check_database(b.dir()), Lines{});
  EXPECT_EQ(notes, (Lines{"LISTED.ZIP is a link: not entered", "LINK.ZIP is a link: not entered"}));
  EXPECT_EQ(upload_keys(), Lines{"REAL.ZIP"});
  EXPECT_EQ(read_file(outside), "the sysop's own file");
  EXPECT_TRUE(stdfs::is_symlink(b.upload_dir() + "/LINK.ZIP"));  // left where the caller put it
  // In the manager the notes come back to be shown, and nothing is written
  // to the console under its screen.
  BoardSession bs(b);
  bs.session().caller = Caller::manager;
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(LOADNEWUPLOADS(bs.session()).size(), 2u);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST_F(UploadsTest, XferUpDatNamesTheUploadersWhenItHoldsLines) {
  b.add_area("A");
  b.add_file({.name = "OLDER.ARJ", .area = "A"});
  b.close();
  put("NEW.ZIP");
  put("OLDER.ZIP");
  write_file(log_path(), "> UL NEW.ZIP - From The Log\r\n> UL OLDER.ZIP - From The Log\r\n");
  write_file(b.path("XferUp.Dat"), "NEW.ZIP       Xfer Caller" + std::string(60, ' ') + "\r\nNOSUCH.ZIP    Nobody\r\n");
  load();
  {
    BoardSession bs(b);
    EXPECT_EQ(upload(bs, "NEW.ZIP").f.UPLOADEDBY, "");  // the log was not consulted
    READXFERUP(bs.session(), XferUpDisposal::recreate_empty);
    EXPECT_EQ(upload(bs, "NEW.ZIP").f.UPLOADEDBY, "Xfer Caller");
  }
  b.close();
  EXPECT_EQ(read_file(b.path("XferUp.Dat")), "");  // the manager keeps an empty one
  // An upload is refused only for its exact name among the uploads: OLDER.ZIP
  // beside OLDER.ARJ of area A is a new upload.
  EXPECT_EQ(upload_keys(), (Lines{"NEW.ZIP", "OLDER.ZIP"}));
  // An empty XferUp.Dat names nobody: the next load asks the log again.
  put("LATER.ZIP");
  write_file(log_path(), "> UL LATER.ZIP - From The Log\r\n");
  load();
  BoardSession bs(b);
  EXPECT_EQ(upload(bs, "LATER.ZIP").f.UPLOADEDBY, "From The Log");
  READXFERUP(bs.session(), XferUpDisposal::remove);
  EXPECT_FALSE(stdfs::exists(b.path("XferUp.Dat")));
}

TEST_F(UploadsTest, XferUpGivesAnOlderAreaFileTheNameWhenNoUploadMatches) {
  b.add_area("A");
  std::int32_t older = b.add_file({.name = "TOOL.ARJ", .area = "A"});
  b.close();
  write_file(b.path("XferUp.Dat"), "TOOL.ZIP      Area Caller\r\n");
  BoardSession bs(b);
  READXFERUP(bs.session(), XferUpDisposal::remove);
  db::FILEDATATYPE f;
  db::get_record(b.db().files, older, f);
  EXPECT_EQ(f.UPLOADEDBY, "Area Caller");
}

TEST_F(UploadsTest, MoreThan201UploadsAllGetRecordsAndTheListHoldsThemAll) {
  b.close();
  for (int i = 0; i < 205; ++i) put("U" + std::to_string(1000 + i) + ".ZIP");
  load();
  EXPECT_EQ(upload_keys().size(), 205u);
  BoardSession bs(b);
  UploadList list;
  LOADUPLOADLIST(bs.session(), list);
  EXPECT_EQ(list.count(), 204);
  EXPECT_EQ(list.entries[0].record, upload(bs, "U1000.ZIP").record);
  EXPECT_EQ(list.entries[204].record, upload(bs, "U1204.ZIP").record);
  EXPECT_EQ(list.entries[204].first, 'U');
  EXPECT_EQ(list.entries[204].mark, ' ');
}

TEST_F(UploadsTest, AnEmptyUploadDirectoryGivesAnEmptyList) {
  b.close();
  load();
  BoardSession bs(b);
  UploadList list;
  LOADUPLOADLIST(bs.session(), list);
  EXPECT_EQ(list.count(), -1);
}

TEST_F(UploadsTest, LocateFileModesAndLocations) {
  b.add_area("A");
  b.add_area("B");
  b.add_file({.name = "GAME.ZIP", .area = "B"});
  std::int32_t up = b.add_file({.name = "TOOL.ZIP"});
  b.close();
  BoardSession bs(b);
  Located at;
  ASSERT_TRUE(LOCATEFILE(bs.session(), LocateScope::everywhere, "GAME.ARJ", at));
  EXPECT_EQ(at.location, "Files of area B");
  ASSERT_TRUE(LOCATEFILE(bs.session(), LocateScope::everywhere, "D:\\UP\\tool.lzh", at));
  EXPECT_EQ(at.location, "Uploads Directory");
  EXPECT_EQ(at.record, up);
  EXPECT_FALSE(LOCATEFILE(bs.session(), LocateScope::download_areas, "TOOL.ZIP", at));  // uploads are not searched
  // Renaming the current file: it does not clash with itself, but another does.
  const CurrentFile self{"TOOL.ZIP", ""};
  EXPECT_FALSE(LOCATEFILE(bs.session(), LocateScope::all_but_current, "TOOL.ZIP", at, &self));
  const CurrentFile game{"GAME.ZIP", "B"};
  EXPECT_FALSE(LOCATEFILE(bs.session(), LocateScope::all_but_current, "GAME.EXE", at, &game));
  EXPECT_TRUE(LOCATEFILE(bs.session(), LocateScope::all_but_current, "TOOL.EXE", at, &game));
  EXPECT_FALSE(LOCATEFILE(bs.session(), LocateScope::everywhere, "GAM.ZIP", at));  // GAME. does not start with GAM.
}

}  // namespace
}  // namespace bbslists
