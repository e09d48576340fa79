// Download counting stopped at every write, rename and unlink: KAVOBAT -F
// (XferDn.Dat), KAVOBAT -O (DnLoads.Log after the bookmark) and DLCOUNTR
// (the whole log). A stopped run's counting is completed by the next start
// or not done at all, so that the rerun leaves the counts of one
// uninterrupted run (DLCOUNTR, which counts its whole log each time: of one
// or of two runs, as far as the stopped one got), never a part of a run or
// a run counted twice.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "database/bbs_config.h"
#include "database/count_journal.h"
#include "database/record_io.h"
#include "database/records.h"
#include "database/work_mark.h"
#include "storage/data_file.h"
#include "tests/support/board.h"
#include "tests/support/crash_support.h"
#include "tests/support/db_checker.h"
#include "tests/support/run_program.h"
#include "tests/support/storage_support.h"

namespace {

using testing_support::Board;
using testing_support::ProgramRun;
using testing_support::read_file;
using testing_support::run_program;
using testing_support::Snapshot;
using testing_support::write_file;
namespace db = database;
namespace stdfs = std::filesystem;
using Lines = std::vector<std::string>;

// Every call through which the programs change a file (checked with plain
// strace: records, indexes and text files go through pwrite64, the console
// through write, a list or bookmark into place through rename, a mark or a
// transfer file away through unlink). The others are stopped at too, in
// case a library changes how it reaches the system.
const Lines kCalls = {"pwrite64", "write", "rename", "renameat2", "unlink", "unlinkat"};

// The download count of every file in use, by name.
using Counts = std::map<std::string, int>;

Counts counts_of(const std::string& dir) {
  Counts c;
  db::RecordFiles rf;
  if (rf.open(dir, db::kFileRecords) != nullptr) return c;
  db::FILEDATATYPE f;
  for (std::int32_t r = 1; r < storage::FILELEN(rf.files); ++r) {
    db::get_record(rf.files, r, f);
    if (f.ONLINE == 'Y' || f.ONLINE == 'N') c[f.FILENAM] = f.NUMOFDL;
  }
  rf.close();
  return c;
}

// What a counting run leaves that a rerun must match.
struct Outcome {
  Counts counts;
  std::string bookmark;  // LastDn.Log, "<none>" when there is none
  bool xferdn = false;   // XferDn.Dat still there
  bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Outcome& o) {
  for (const auto& [name, n] : o.counts) os << name << "=" << n << " ";
  return os << "bookmark=[" << o.bookmark << "] xferdn=" << o.xferdn;
}

// A DnLoads.Log line: a 15-character stamp, a blank, the path, " - ", the caller.
std::string log_line(int minute, const std::string& path) {
  return "12-20-26 10:" + std::string(minute < 10 ? "0" : "") + std::to_string(minute) + "a " + path + " - Joe\r\n";
}

class CountingCrash : public ::testing::Test {
 protected:
  void SetUp() override {
    b.add_area("A");
    b.add_area("B");
    b.add_file({.name = "GAME.ZIP", .area = "B", .downloads = 7});
    b.add_file({.name = "TOOL.ARJ", .area = "A"});
    b.add_file({.name = "FULL.ZIP", .area = "A", .downloads = 65534});  // stops at 65535
    b.add_file({.name = "NEWUP.ZIP", .downloads = 1});                 // an upload: only XferDn.Dat counts it
    for (int i = 1; i <= 4; ++i) b.add_file({.name = "F" + std::to_string(i) + ".ZIP", .area = i % 2 ? "A" : "B"});
    b.close();
    write_file(b.bbs_dir() + "/QuickCfg.DAT", std::string(db::kQuickCfgLength, '\0'));
    write_file(b.path("XferDn.Dat"), "GAME.ZIP\r\nD:\\UPLOAD\\NEWUP.ZIP\r\nFULL.ZIP\r\nFULL.ZIP\r\nF1.ZIP\r\nGAME.ZIP\r\n"
                                     "NOSUCH.ZIP\r\nF2.ZIP\r\nF3.ZIP\r\nF4.ZIP\r\nF3.ZIP\r\n");
    std::string log;
    const Lines paths = {"C:\\OLD\\GAME.ZIP", "TOOL.ARJ", "C:\\FILES\\GAME.ZIP", "F1.ZIP", "FULL.ZIP", "F2.ZIP",
                         "FULL.ZIP", "TOOL.ARJ", "F4.ZIP", "NOSUCH.ZIP", "F1.ZIP", "GAME.ZIP"};
    for (std::size_t i = 0; i < paths.size(); ++i) log += log_line(static_cast<int>(i), paths[i]);
    write_file(b.bbs_dir() + "/DnLoads.Log", log);
    last_line = log_line(11, "GAME.ZIP");
    write_file(b.path("LastDn.Log"), log_line(1, "TOOL.ARJ"));  // -O counts from the third line on
  }

  std::string root() const { return stdfs::path(b.dir()).parent_path(); }

  Outcome outcome() const {
    Outcome o{counts_of(b.dir()), "<none>", stdfs::exists(b.path("XferDn.Dat"))};
    if (stdfs::exists(b.path("LastDn.Log"))) o.bookmark = read_file(b.path("LastDn.Log"));
    return o;
  }

  ProgramRun run(const std::string& exe, const Lines& args) const {
    ProgramRun r = run_program(exe, b.dir(), {}, args);
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    return r;
  }

  // What every rerun must leave besides its counts.
  void expect_clean(const std::string& when) const {
    EXPECT_EQ(testing_support::check_database(b.dir()), Lines{}) << when;
    for (std::string_view f : {db::kWorkMarkFile, db::kCountJournalFile, db::kCountJournalTemp}) {
      EXPECT_FALSE(stdfs::exists(b.path(std::string(f)))) << f << " left, " << when;
    }
  }

  // Stops `exe args` at every call of kCalls in turn, each time from the
  // board as it was made, and hands the kill point to `after_kill`. Returns
  // the number of stops per call.
  template <class AfterKill>
  std::map<std::string, int> stop_everywhere(const Snapshot& snap, const std::string& exe, const Lines& args,
                                             AfterKill after_kill) {
    std::map<std::string, int> stops;
    for (const std::string& call : kCalls) {
      for (int n = 1;; ++n) {
        snap.restore();
        ProgramRun stopped = testing_support::run_stopped(exe, b.dir(), args, "signal=KILL:when=" + std::to_string(n), call);
        if (stopped.exit_code == 0) break;  // the run makes fewer such calls
        const std::string when = "killed at " + call + " " + std::to_string(n);
        EXPECT_EQ(stopped.exit_code, -1) << when << ": " << stopped.out << stopped.err;
        ++stops[call];
        after_kill(when);
        if (n > 2000) {
          ADD_FAILURE() << "no end of " << call << " calls";
          break;
        }
      }
    }
    return stops;
  }

  Board b;
  std::string last_line;
};

TEST_F(CountingCrash, KavobatStoppedAnywhereThenRerunCountsOneRun) {
  struct Case {
    std::string option;
    Counts changed;  // the counts one run changes, beside the board's
    std::string bookmark;
    bool xferdn;
  };
  const Counts made = {{"GAME.ZIP", 7}, {"TOOL.ARJ", 0}, {"FULL.ZIP", 65534}, {"NEWUP.ZIP", 1},
                       {"F1.ZIP", 0},   {"F2.ZIP", 0},   {"F3.ZIP", 0},       {"F4.ZIP", 0}};
  const std::vector<Case> cases = {
      {"-F",
       {{"GAME.ZIP", 9}, {"NEWUP.ZIP", 2}, {"FULL.ZIP", 65535}, {"F1.ZIP", 1}, {"F2.ZIP", 1}, {"F3.ZIP", 2}, {"F4.ZIP", 1}},
       log_line(1, "TOOL.ARJ"), false},
      {"-O",
       {{"GAME.ZIP", 9}, {"TOOL.ARJ", 1}, {"FULL.ZIP", 65535}, {"F1.ZIP", 2}, {"F2.ZIP", 1}, {"F4.ZIP", 1}},
       last_line, true},
  };
  Snapshot snap(root());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    Outcome want{made, c.bookmark, c.xferdn};
    for (const auto& [name, n] : c.changed) want.counts[name] = n;
    snap.restore();
    run(KAVOBAT_EXE, {c.option});
    ASSERT_EQ(outcome(), want) << "the run that was not stopped";
    const auto stops = stop_everywhere(snap, KAVOBAT_EXE, {c.option}, [&](const std::string& when) {
      run(KAVOBAT_EXE, {c.option});
      EXPECT_EQ(outcome(), want) << when;
      expect_clean(when);
    });
    for (const char* call : {"pwrite64", "rename", "unlink"}) EXPECT_GT(stops.count(call), 0u) << call;
  }
}

TEST_F(CountingCrash, DlcountrStoppedAnywhereIsCompletedOrUndoneThenRerunCountsOnce) {
  Snapshot snap(root());
  const Outcome before = outcome();
  run(DLCOUNTR_EXE, {});
  const Outcome once = outcome();
  run(DLCOUNTR_EXE, {});
  const Outcome twice = outcome();
  // Every line of the log, on every run, in the download areas only.
  EXPECT_EQ(once.counts.at("GAME.ZIP"), 10);
  EXPECT_EQ(once.counts.at("FULL.ZIP"), 65535);
  EXPECT_EQ(once.counts.at("NEWUP.ZIP"), 1);
  EXPECT_EQ(twice.counts.at("GAME.ZIP"), 13);
  EXPECT_EQ(twice.counts.at("F1.ZIP"), 4);
  EXPECT_EQ(once.bookmark, last_line);
  int undone = 0, completed = 0;
  const auto stops = stop_everywhere(snap, DLCOUNTR_EXE, {}, [&](const std::string& when) {
    // A run stopped before its counts were committed counted nothing; one
    // stopped after is completed by the rerun's start, and the rerun then
    // counts the log once more.
    const bool committed = stdfs::exists(b.path(std::string(db::kCountJournalFile))) || outcome().counts != before.counts;
    run(DLCOUNTR_EXE, {});
    EXPECT_EQ(outcome(), committed ? twice : once) << when;
    ++(committed ? completed : undone);
    expect_clean(when);
  });
  for (const char* call : {"pwrite64", "rename", "unlink"}) EXPECT_GT(stops.count(call), 0u) << call;
  EXPECT_GT(undone, 0);
  EXPECT_GT(completed, 0);
}

// KeyBuild clears the in-work mark without counting anything: a journal a
// stopped run left stays through it, and the next program that changes the
// database carries it out before its own work.
TEST_F(CountingCrash, AJournalOutlivesKeyBuildAndIsCarriedOutByTheNextWriter) {
  Snapshot snap(root());
  struct Next {
    std::string exe;
    Lines args;
  };
  for (const Next& next : {Next{KAVOBAT_EXE, {"-F"}}, Next{DLCOUNTR_EXE, {}}, Next{KAVOBAT_EXE, {"-O"}}}) {
    SCOPED_TRACE(next.exe + (next.args.empty() ? "" : " " + next.args[0]));
    snap.restore();
    run(KAVOBAT_EXE, {"-F"});
    run(KEYBUILD_EXE, {});  // which drops the uploads' records
    run(next.exe, next.args);
    const Outcome want = outcome();
    // The first kill that leaves a committed journal.
    bool left = false;
    for (int n = 1; n < 200 && !left; ++n) {
      snap.restore();
      auto stopped = testing_support::run_stopped(KAVOBAT_EXE, b.dir(), {"-F"}, "signal=KILL:when=" + std::to_string(n));
      ASSERT_EQ(stopped.exit_code, -1) << "no journal at any write";
      left = stdfs::exists(b.path(std::string(db::kCountJournalFile)));
    }
    ASSERT_TRUE(left);
    EXPECT_TRUE(stdfs::exists(b.path("XferDn.Dat")));
    run(KEYBUILD_EXE, {});
    EXPECT_FALSE(stdfs::exists(b.path(std::string(db::kWorkMarkFile))));
    run(next.exe, next.args);
    EXPECT_EQ(outcome(), want);
    expect_clean("after KeyBuild");
  }
}

}  // namespace
