// KAVOBAT run as a program: its command lines, screen lines and lists.

#include <gtest/gtest.h>

#include <filesystem>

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
namespace stdfs = std::filesystem;
using Lines = std::vector<std::string>;

// Download areas A1 "Archives" and B2 "Games" (level 100), reference area X.
class KavobatTest : public ::testing::Test {
 protected:
  // Areas get record numbers in the order they are added, so A1 is 1 and B2 is 2, which the calls
  // of describe rely on. The database is closed before a test starts KAVOBAT on it.
  void SetUp() override {
    b.add_area("A1", 10);
    b.add_area("B2", 100);
    b.add_xref_area("X");
    b.reopen();
    describe(1, "Archives");
    describe(2, "Games");
    b.add_file({.name = "ARJ.ZIP", .area = "A1", .xrefs = {"X"}, .description = {"An archiver"}});
    b.add_file({.name = "DOOM.ZIP", .area = "B2", .description = {"A game"}});
    b.close();
    stdfs::create_directory(b.path("Lists"));
  }
  // Reads the whole record and changes only DESCR, so the area's other fields survive. The
  // database must be open: call it between reopen and close.
  void describe(std::int32_t r, const std::string& d) {
    database::AREADATATYPE a;
    database::get_record(b.db().areas, r, a);
    a.DESCR = d;
    database::put_record(b.db().areas, r, a);
  }
  // Returns the run, so it checks with EXPECT: gtest's ASSERT macros compile only in functions
  // returning void. Callers therefore go on after a failed run.
  testing_support::ProgramRun kavobat(const Lines& args) {
    auto run = run_program(KAVOBAT_EXE, b.dir(), {}, args);
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_FALSE(stdfs::exists(b.path("KAVO.RUN")));
    EXPECT_EQ(testing_support::check_database(b.dir()), Lines{});
    return run;
  }
  // gtest builds a new fixture for each test, so lists and records left by one test never reach
  // another.
  Board b;
};

TEST_F(KavobatTest, UploadsListsAllFilesAndDirFilesInTheOrderGiven) {
  auto run = kavobat({"-F", "-L", "100", "-D", "X"});
  EXPECT_EQ(run.lines(), (Lines{"Hold on, work in process", "-F", "Loading new Upload area files info",
                                "Get Download File Count", "Produce Upload area Files.BBS files",
                                "Produce DownLoad Areas Files.BBS files", "Archives", "Games", "-L",
                                "Produce AllFiles List", "Archives", "Games", "-D", "Produce .DIR files", "Archives",
                                "Games"}));
  EXPECT_EQ(read_file(b.area_dir("A1") + "/Files.BBS"), "ARJ.ZIP      An archiver \r\n");
  // The argument of -D goes before the area key in the file name: X and A1 give XA1.DIR.
  EXPECT_EQ(read_file(b.path("Lists/XA1.DIR")), "ARJ.ZIP          1000  An archiver\r\n");
  EXPECT_TRUE(stdfs::exists(b.path("Lists/XB2.DIR")));
  // Level 100 takes in B2, whose own level is 100, so the limit is inclusive. ARJ.ZIP counts once
  // although it is also referenced from X.
  EXPECT_NE(read_file(b.path("Lists/AllFiles.Lst")).find("      Total Files all Areas :2\r\n"), std::string::npos);
}

TEST_F(KavobatTest, OptionArgumentsAndTheirAbsence) {
  struct Case {
    Lines args;
    Lines screen;
    std::vector<std::string> files;  // lists that must exist afterwards
  } cases[] = {
      {{}, {"Hold on, work in process"}, {}},
      {{"-D"}, {"Hold on, work in process", "-D", "Produce .DIR files", "Archives", "Games"}, {"Lists/A1.DIR", "Lists/B2.DIR"}},
      {{"-l"}, {"Hold on, work in process", "-l", "Produce AllFiles List"}, {"Lists/AllFiles.Lst"}},  // level 0
      {{"plain", "-Q"}, {"Hold on, work in process", "plain", "-Q"}, {}},
      {{"-R", "-R"}, {"Hold on, work in process", "-R", "Cross-reference X", "-R", "Cross-reference X"},
       {"Lists/XFiles.ASC", "Lists/XFiles.ANS"}},
      {{"-s", "NEW", "A1", "B2"}, {"Hold on, work in process", "-s", "Produce Special Files Lists", "Archives", "Games"},
       {"Lists/NEW.LST"}},
      {{"-S", "ODD", "a1", "-R"}, {"Hold on, work in process", "-S", "Produce Special Files Lists"}, {"Lists/ODD.LST"}},
  };
  // The cases share one board and their lists stay on disk, which is why the checks after the loop
  // can still read them.
  for (const Case& c : cases) {
    auto run = kavobat(c.args);
    EXPECT_EQ(run.lines(), c.screen) << testing::PrintToString(c.args);
    for (const std::string& f : c.files) EXPECT_TRUE(stdfs::exists(b.path(f))) << f;
  }
  // After the list name ODD, both a1 and -R are taken as area keys: the screen shows no -R line.
  // Keys are case-sensitive, so neither matches and the total is 0.
  EXPECT_EQ(read_file(b.path("Lists/ODD.LST")), "\r\n    " + std::string(30, '\xC4') + "\r\n\r\n      Total Files all Areas :0\r\n");
  const std::string special = read_file(b.path("Lists/NEW.LST"));
  EXPECT_LT(special.find("A1  Archives"), special.find("B2  Games"));
  EXPECT_EQ(read_file(b.path("Lists/AllFiles.Lst")).find("A1  "), std::string::npos);  // level 0: no area
}

// Bypasses kavobat(), which runs in the board's directory. The message is the whole output,
// without even the greeting, and the exit code is still 0.
TEST_F(KavobatTest, WithoutAConfigurationItSaysSo) {
  testing_support::TempDir elsewhere;
  auto run = run_program(KAVOBAT_EXE, elsewhere.path(), {{"KAVO", ""}}, {"-F"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, "KAVO.CFG not found\n");
}

TEST_F(KavobatTest, ImportsFilesBbsListsWithMinusI) {
  b.put_disk_file(b.area_dir("B2"), "QUAKE.ZIP", 10);
  write_file(b.area_dir("B2") + "/FILES.BBS", "QUAKE.ZIP    A newer game\r\n");
  auto run = kavobat({"-I", "B2", "-I", "ZZ"});
  // ZZ matches no area, so the second import prints its heading with no area name below it and the
  // run still succeeds.
  EXPECT_EQ(run.lines(), (Lines{"Hold on, work in process", "-I", "Import Files.BBS lists", "Games", "-I",
                                "Import Files.BBS lists"}));
  EXPECT_EQ(testing_support::index_keys(b.path("KAVOFLB2.IDX"), 12, false), (Lines{"DOOM.ZIP", "QUAKE.ZIP"}));
}

// Killed at every write of a run that rewrites a list: the BBS only ever
// sees the old list or the new one, never a part.
TEST_F(KavobatTest, AListIsNeverSeenHalfWritten) {
  b.reopen();
  // Lines of about 320 bytes: the list takes several writes of the text writer's 16 KB.
  const Lines six(6, std::string(49, 'm') + " ");
  for (int i = 0; i < 120; ++i) b.add_file({.name = "G" + std::to_string(i) + ".ZIP", .area = "B2", .description = six});
  b.close();
  const std::string old_list = "OLD.ZIP      the list before\r\n";
  const std::string list = b.area_dir("B2") + "/Files.BBS";
  kavobat({"-O"});
  const std::string complete = read_file(list);
  // 120 added files and DOOM.ZIP give 121 lines: the six description parts of a file share one
  // line.
  ASSERT_EQ(std::count(complete.begin(), complete.end(), '\n'), 121);
  ASSERT_GT(complete.size(), 32u * 1024);
  int stopped = 0;
  for (int n = 1; n < 1000; ++n) {
    // Each round starts from the old list again, since an earlier round may already have put the
    // new one in place.
    write_file(list, old_list);
    // Leak detection is off because LeakSanitizer does not work under ptrace, which strace uses.
    auto run = run_program("/usr/bin/env", b.dir(), {{"ASAN_OPTIONS", "detect_leaks=0"}},
                           {"strace", "-qq", "-o", "/dev/null", "-e", "trace=pwrite64", "-e",
                            "inject=pwrite64:signal=KILL:when=" + std::to_string(n), KAVOBAT_EXE, "-O"});
    // Exit code 0 means the run made fewer than n such calls, so every write has had its turn.
    if (run.exit_code == 0) break;
    ++stopped;
    const std::string now = read_file(list);
    EXPECT_TRUE(now == old_list || now == complete) << "killed at write " << n << ":\n" << now;
  }
  EXPECT_GT(stopped, 5);
}

}  // namespace
