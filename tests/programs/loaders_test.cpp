// UPLDNAME and DLCOUNTR run as programs on builder boards.

#include <gtest/gtest.h>

#include <filesystem>

#include "database/bbs_config.h"
#include "database/db_lock.h"
#include "database/record_io.h"
#include "tests/support/board.h"
#include "tests/support/db_checker.h"
#include "tests/support/run_program.h"
#include "tests/support/storage_support.h"

namespace {

using testing_support::Board;
using testing_support::read_file;
using testing_support::run_program;
using testing_support::write_file;
namespace db = database;
namespace stdfs = std::filesystem;
using Lines = std::vector<std::string>;

// A log line: columns 1 to 16 are not read, the path starts at column 17.
std::string log_line(const std::string& rest) { return "12-20-26 10:00  " + rest + "\r\n"; }

// The loaders are run on a board with one file, GAME.ZIP in area B. The board is closed between
// the steps, since the programs work on its files: run expects it closed, and record opens it only
// for one read.
class LoadersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    b.add_area("A");
    b.add_area("B");
    game = b.add_file({.name = "GAME.ZIP", .area = "B"});
    b.close();
    // Zeros are enough for a configuration here, but the length has to be the full record, as a
    // shorter file ends the loaders with a run-time error.
    std::string qbbs(db::kQuickCfgLength, '\0');
    write_file(b.bbs_dir() + "/QuickCfg.DAT", qbbs);
  }
  // For runs that are expected to end in order. Each one must leave a sound database and no
  // in-work mark, which is why the run that fails on the short configuration calls run_program
  // itself.
  testing_support::ProgramRun run(const char* exe) {
    auto r = run_program(exe, b.dir());
    EXPECT_EQ(testing_support::check_database(b.dir()), Lines{});
    EXPECT_FALSE(stdfs::exists(b.path("KAVO.RUN")));
    return r;
  }
  // Reopens the board to see what the program wrote and closes it again, so the next program can
  // be started straight after. The board must be closed when this is called.
  db::FILEDATATYPE record(std::int32_t r) {
    b.reopen();
    db::FILEDATATYPE f;
    db::get_record(b.db().files, r, f);
    b.close();
    return f;
  }
  // The programs print the BBS directory with a backslash added at its end, whatever separators
  // the path itself has.
  std::string sysdir() { return b.bbs_dir() + "\\"; }
  Board b;
  std::int32_t game = 0;
};

TEST_F(LoadersTest, UploaderNamesTheLaterLineWins) {
  // Of the four lines two take effect: the first, and the last, whose GAME.ARJ finds GAME.ZIP by
  // the name without its extension. The line in small letters and the unknown name are passed over
  // without a message.
  write_file(b.bbs_dir() + "/UpLoads.Log", log_line("C:\\UP\\GAME.ZIP - JOHN DOE") + log_line("c:\\up\\game.zip - lower case") +
                                               log_line("NOSUCH.ZIP - NOBODY") + log_line("GAME.ARJ - " + std::string(40, 'Z')));
  auto r = run(UPLDNAME_EXE);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.lines(), (Lines{"KAVO Dir=" + b.dir(), "Hold On", "Sysdir=" + sysdir(), "Put GAME  JOHN DOE",
                              "Put GAME  " + std::string(30, 'Z')}));
  EXPECT_EQ(record(game).UPLOADEDBY, std::string(30, 'Z'));  // the last line naming it; 30 characters
}

TEST_F(LoadersTest, DownloadsAreCountedOnEveryRunAndTheLastLineKept) {
  // The line without a name after the file counts as well, and GAME.EXE counts for GAME.ZIP. The
  // third line is not counted, being in small letters, yet as the last line read it is the one
  // kept in LastDn.Log.
  const std::string log = log_line("D:\\B\\GAME.ZIP - Joe") + log_line("GAME.EXE") + log_line("game.zip - lower");
  write_file(b.bbs_dir() + "/DnLoads.Log", log);
  auto r = run(DLCOUNTR_EXE);
  EXPECT_EQ(r.lines(), (Lines{"Sysdir=" + sysdir(), "Put GAME +1", "Put GAME +1"}));
  EXPECT_EQ(record(game).NUMOFDL, 2);
  EXPECT_EQ(read_file(b.path("LastDn.Log")), log_line("game.zip - lower"));
  run(DLCOUNTR_EXE);
  EXPECT_EQ(record(game).NUMOFDL, 4);  // no bookmark is read: counted again
  // An empty log leaves an empty bookmark: the last line read is none.
  write_file(b.bbs_dir() + "/DnLoads.Log", "");
  EXPECT_EQ(run(DLCOUNTR_EXE).lines(), (Lines{"Sysdir=" + sysdir()}));
  EXPECT_EQ(read_file(b.path("LastDn.Log")), "");
  EXPECT_EQ(record(game).NUMOFDL, 4);
}

TEST_F(LoadersTest, ACountAtItsMaximumStaysThere) {
  b.reopen();
  db::FILEDATATYPE f;
  db::get_record(b.db().files, game, f);
  // 65535 is the highest value of 16 bits. One more download would otherwise bring the count round
  // to 0.
  f.NUMOFDL = 65535;
  db::put_record(b.db().files, game, f);
  b.close();
  write_file(b.bbs_dir() + "/DnLoads.Log", log_line("GAME.ZIP - Joe"));
  run(DLCOUNTR_EXE);
  EXPECT_EQ(record(game).NUMOFDL, 65535);
}

// A missing log is no mistake (the BBS has written none yet): exit code 0.
// A missing configuration, the board's or the BBS's, is: nothing is done,
// the line names where it was looked for, and the exit code is 78.
TEST_F(LoadersTest, MissingLogsAndConfigurations) {
  EXPECT_EQ(run(UPLDNAME_EXE).line(-1), "Uploads.Log not Found");
  auto r = run(DLCOUNTR_EXE);
  EXPECT_EQ(r.line(-1), "Dnloads.Log not Found");
  EXPECT_EQ(r.exit_code, 0);
  stdfs::remove(b.bbs_dir() + "/QuickCfg.DAT");
  write_file(b.bbs_dir() + "/DnLoads.Log", log_line("GAME.ZIP - Joe"));
  for (const char* exe : {DLCOUNTR_EXE, UPLDNAME_EXE}) {
    r = run(exe);
    EXPECT_EQ(r.line(-1), " Unable to load BBS Config " + b.bbs_dir() + "/QuickCfg.DAT or Config.RA, IO Error=2");
    EXPECT_EQ(r.exit_code, 78);
  }
  EXPECT_EQ(record(game).NUMOFDL, 0);
  EXPECT_FALSE(stdfs::exists(b.path("LastDn.Log")));
  write_file(b.bbs_dir() + "/Config.RA", std::string(db::kConfigRaLength, '\0'));
  stdfs::remove(b.bbs_dir() + "/DnLoads.Log");
  EXPECT_EQ(run(DLCOUNTR_EXE).line(-1), "Dnloads.Log not Found");  // RemoteAccess will do
  // A configuration shorter than its record is the run-time error report.
  write_file(b.bbs_dir() + "/QuickCfg.DAT", "short");
  r = run_program(DLCOUNTR_EXE, b.dir());
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.err.find("QuickCfg.DAT"), std::string::npos) << r.err;
  stdfs::remove(b.path("KAVO.RUN"));
  // Started elsewhere, with KAVO naming the program directory.
  write_file(b.bbs_dir() + "/QuickCfg.DAT", std::string(db::kQuickCfgLength, '\0'));
  testing_support::TempDir elsewhere;
  EXPECT_EQ(run_program(UPLDNAME_EXE, elsewhere.path(), {{"KAVO", b.dir()}}).lines(),
            (Lines{"KAVO Dir=" + b.dir(), "Hold On", "Sysdir=" + sysdir(), "Uploads.Log not Found"}));
  // And with KAVO naming a directory without KAVO.Cfg.
  r = run_program(UPLDNAME_EXE, b.bbs_dir(), {{"KAVO", elsewhere.path()}});
  EXPECT_EQ(r.lines(), (Lines{"KAVO Dir=" + elsewhere.path(), "KAVO.CFG not found: " + elsewhere.path() + "/KAVO.Cfg"}));
  EXPECT_EQ(r.exit_code, 78);
  r = run_program(DLCOUNTR_EXE, b.bbs_dir(), {{"KAVO", elsewhere.path()}});
  EXPECT_EQ(r.lines(), (Lines{"KAVO.CFG not found: " + elsewhere.path() + "/KAVO.Cfg"}));
  EXPECT_EQ(r.exit_code, 78);
  EXPECT_TRUE(stdfs::is_empty(elsewhere.path()));
}

// The programs that take no parameters refuse one before any work: the
// usage error on standard error, exit code 2, and the board's tree as it was
// (here a log waits that a run would count, and another writer holds the
// lock, which a run would ask for and say so).
TEST_F(LoadersTest, AProgramWithoutParametersRefusesOneAndDoesNothing) {
  write_file(b.bbs_dir() + "/DnLoads.Log", log_line("GAME.ZIP - Joe"));
  write_file(b.bbs_dir() + "/UpLoads.Log", log_line("GAME.ZIP - Joe"));
  db::DatabaseLock other;
  ASSERT_TRUE(other.take(b.dir(), "KAVO"));
  const auto before = testing_support::tree_files(stdfs::path(b.dir()).parent_path());
  struct Case {
    const char* exe;
    std::string name;
    std::string parameter;
    std::string mistake;
  } cases[] = {
      {DLCOUNTR_EXE, "DLCOUNTR", "-x", "unknown option -x"},
      {UPLDNAME_EXE, "UPLDNAME", "NOW", "takes no parameters: NOW"},
      {KEYBUILD_EXE, "KeyBuild", "--versions", "unknown option --versions"},
      {DBAUDIT_EXE, "DbAudit", "-F", "unknown option -F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " " + c.parameter);
    auto r = run_program(c.exe, b.dir(), {{"KAVO_LOCK_WAIT", "0"}}, {c.parameter});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.name + ": " + c.mistake + "\nUsage: " + c.name + "\n       " + c.name + " --help|--version\n");
    EXPECT_EQ(testing_support::changed_files(before, testing_support::tree_files(stdfs::path(b.dir()).parent_path())),
              Lines{});
  }
}

// Each line alone in a log: which record both loaders take it for, and
// that KAVOBAT -O, reading the same log, takes it for the same one. A "/"
// parts directories like "\\"; a name longer than a key finds no key that
// is only its first 12 characters.
TEST_F(LoadersTest, PathsAndNamesAreTakenAsKavobatTakesThem) {
  b.reopen();
  // CW94CVRM.COM has exactly 12 characters, the full length of a key. If CW94CVRM.COM.OLD were cut
  // to 12 it would match this record, which two of the cases rule out.
  const std::int32_t cw = b.add_file({.name = "CW94CVRM.COM", .area = "A"});
  b.close();
  struct Case {
    std::string path;
    std::int32_t record;  // 0: none
    std::string base;     // as the "Put " line shows it
  } cases[] = {
      {"/files/B/GAME.ZIP", game, "GAME"},
      {"C:/FILES\\B/GAME.ZIP", game, "GAME"},
      {"D:GAME.ZIP", game, "GAME"},
      {"/files/A/CW94CVRM.COM", cw, "CW94CVRM"},
      {"/files/A/CW94CVRM.ARJ", cw, "CW94CVRM"},
      {"/files/A/CW94CVRM.COM.OLD", 0, ""},
      {"C:\\A\\CW94CVRM.COM.OLD", 0, ""},
      {"/files/B/GAME.ZIP.BAK", 0, ""},
      {"/files/GAME.ZIP/", 0, ""},
  };
  // The counts expected so far, carried from case to case, as the board is not made anew. Each
  // line that finds a record adds 2, one by DLCOUNTR and one by KAVOBAT, so GAME ends at 6 and
  // CW94CVRM at 4.
  std::uint16_t downloads[2] = {0, 0};  // GAME, CW94CVRM
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string log = log_line(c.path + " - JOE BLOW");
    write_file(b.bbs_dir() + "/DnLoads.Log", log);
    const Lines put = c.record == 0 ? Lines{} : Lines{"Put " + c.base + " +1"};
    Lines want = {"Sysdir=" + sysdir()};
    want.insert(want.end(), put.begin(), put.end());
    EXPECT_EQ(run(DLCOUNTR_EXE).lines(), want);
    // DLCOUNTR has just written this bookmark. It is removed so that KAVOBAT meets the same log
    // without a note that its line was already read.
    stdfs::remove(b.path("LastDn.Log"));
    auto bat = run_program(KAVOBAT_EXE, b.dir(), {}, {"-O"});
    EXPECT_EQ(bat.exit_code, 0);
    Lines bat_put;
    for (const std::string& l : bat.lines()) {
      // KAVOBAT prints other lines as well, so only those about a record are compared with what
      // the loader printed.
      if (l.starts_with("Put ")) bat_put.push_back(l);
    }
    EXPECT_EQ(bat_put, put) << bat.out;
    if (c.record != 0) downloads[c.record == game ? 0 : 1] += 2;
    EXPECT_EQ(record(game).NUMOFDL, downloads[0]);
    EXPECT_EQ(record(cw).NUMOFDL, downloads[1]);

    write_file(b.bbs_dir() + "/UpLoads.Log", log);
    const Lines up = run(UPLDNAME_EXE).lines();
    const Lines put_up = c.record == 0 ? Lines{} : Lines{"Put " + c.base + "  JOE BLOW"};
    // The first three lines are the program directory, Hold On and the system directory. What
    // follows must be the one line about the record, or nothing at all.
    EXPECT_EQ(Lines(up.begin() + 3, up.end()), put_up);
    for (std::int32_t r : {game, cw}) {
      EXPECT_EQ(record(r).UPLOADEDBY, r == c.record ? "JOE BLOW" : "") << r;
      if (r == c.record) {
        b.reopen();
        db::FILEDATATYPE f;
        db::get_record(b.db().files, r, f);
        // The name is cleared again, because the next case expects an empty uploader in each
        // record its line does not name.
        f.UPLOADEDBY = "";
        db::put_record(b.db().files, r, f);
        b.close();
      }
    }
  }
}

TEST(BbsConfig, QuickBbsIsChosenWhenBothArePresent) {
  testing_support::TempDir dir;
  std::string q(db::kQuickCfgLength, '\0'), ra(db::kConfigRaLength, '\0');
  // Texts are stored as a length byte followed by the characters: 4 at offset 1479, then QBBS from
  // 1480 on. The other texts in both files are laid out the same way.
  q[1479] = 4;
  q.replace(1480, 4, "QBBS");
  q[1547] = 1;
  q[3] = 2;  // COMMPORT, a word: only its low byte is the port
  // With the low byte first the whole word would be 1 * 256 + 2 = 258. The port expected below is
  // 2, so the high byte must be left out.
  q[4] = 1;
  q[822] = 4;
  q.replace(823, 4, "QMSG");
  ra[2] = 3;
  ra[1258] = 2;
  ra.replace(1259, 2, "RA");
  ra[995] = 3;
  ra.replace(996, 3, "MSG");
  write_file(dir / "QuickCfg.DAT", q);
  write_file(dir / "Config.RA", ra);
  db::BbsConfig c;
  ASSERT_TRUE(db::GETCONFIG(dir.path() + "/", c));
  EXPECT_EQ(c.BBS, db::BbsPackage::QBBS);
  EXPECT_EQ(c.BBSSYSNAME, "QBBS");
  EXPECT_TRUE(c.BBSGRAPHICS);
  // For QuickBBS the message path is the directory handed to GETCONFIG, and the path named in the
  // configuration is found in message_path. For RemoteAccess both are the configured one.
  EXPECT_EQ(c.MSGPATH, dir.path() + "/");
  EXPECT_EQ(c.message_path, "QMSG");
  EXPECT_EQ(c.COMMPORT, 2);
  stdfs::remove(dir / "QuickCfg.DAT");
  // The same c is passed again with the QuickBBS values still in it. All fields checked below
  // except BBSGRAPHICS expect another value than before, so one that was not set anew would show.
  ASSERT_TRUE(db::GETCONFIG(dir.path() + "/", c));
  EXPECT_EQ(c.BBS, db::BbsPackage::RA);
  EXPECT_EQ(c.BBSSYSNAME, "RA");
  EXPECT_EQ(c.MSGPATH, "MSG");
  EXPECT_EQ(c.message_path, "MSG");
  EXPECT_EQ(c.COMMPORT, 3);
  EXPECT_TRUE(c.BBSGRAPHICS);  // MONOMODE false
}

}  // namespace
