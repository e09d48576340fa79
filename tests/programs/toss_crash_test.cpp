// KAVOBAT -T stopped at every write, rename and unlink (killed, or with
// the disk full from a write on), then run again:
// whatever the moment, the second run must leave what one run that was
// never stopped leaves: each file once in its area with its record and
// description, the replaced file killed, the refused TIC put aside, the
// inbound empty of what was tossed, each announcement line once.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "database/work_mark.h"
#include "tests/fileecho/toss_fixture.h"
#include "tests/support/crash_support.h"
#include "tests/support/db_checker.h"

namespace {

using testing_support::EchoBoard;
using testing_support::run_program;
using testing_support::Snapshot;
using Lines = std::vector<std::string>;
namespace stdfs = std::filesystem;

// What a sysop or a caller sees after the run, hidden files included.
Lines seen(EchoBoard& e) {
  Lines out = e.files();
  for (const std::string& dir : {e.inbound(), e.board.area_dir("ND"), e.board.area_dir("DU")}) {
    std::string line = dir.substr(dir.find_last_of('/')) + ":";
    for (const std::string& n : e.names_in(dir)) line += " " + n;
    out.push_back(line);
  }
  const std::string announced = e.board.path("KAVOTIC.New");
  if (stdfs::exists(announced)) {
    for (const std::string& l : testing_support::file_lines(announced)) out.push_back("new: " + l);
  }
  for (const char* left : {"KAVOTOSS.JNL", "KAVO.RUN"}) {
    if (stdfs::exists(e.board.path(left))) out.push_back(std::string("left behind: ") + left);
  }
  return out;
}

std::string when_text(const std::string& inject, const std::string& call) { return inject + " at " + call; }

TEST(TossCrash, KilledAtEveryWriteRenameAndUnlinkOrTheDiskFull) {
  EchoBoard e;
  e.board.reopen();
  e.board.add_file({.name = "NODEDIFF.A16", .area = "ND"});
  e.board.add_file({.name = "KEEP.ZIP", .area = "DU"});
  e.board.close();
  e.arrive("T1.TIC", "DOSUTIL", "TOOL.ZIP", std::string(70000, 't'), "Ldesc A tool\r\nLdesc in two lines\r\n");
  e.arrive("T2.TIC", "NODEDIFF", "NODEDIFF.A23", "the new diff", "Desc Diff\r\nReplaces NODEDIFF.A*\r\n");
  e.arrive("T3.TIC", "DOSUTIL", "SNEAKY.ZIP", "x", "Pw guess\r\n");
  e.arrive("T4.TIC", "DOSUTIL", "KEEP.ZIP", "other bytes");  // exists: refused
  Snapshot snap(e.root());
  const testing_support::ProgramRun whole = e.toss();
  ASSERT_EQ(whole.exit_code, 0) << whole.out << whole.err;
  ASSERT_EQ(whole.line(-1), "Tossed 2 files, 0 duplicates, 2 refused, 0 waiting") << whole.out;
  const Lines want = seen(e);
  struct Stop {
    std::string call, inject;  // inject: how the nth call is stopped ("#" stands for n)
  };
  std::vector<Stop> stops;
  for (const char* call : {"write", "pwrite64", "rename", "renameat", "renameat2", "unlink", "unlinkat"}) {
    stops.push_back({call, "signal=KILL:when=#"});
  }
  stops.push_back({"pwrite64", "error=ENOSPC:when=#+"});  // the disk full from that write on
  for (const Stop& stop : stops) {
    int made = 0;
    for (int n = 1;; ++n) {
      snap.restore();
      std::string inject = stop.inject;
      inject.replace(inject.find('#'), 1, std::to_string(n));
      const std::string when = inject + " at " + stop.call;
      const auto stopped = testing_support::run_stopped(KAVOBAT_EXE, e.board.dir(), {"-T"}, inject, stop.call);
      if (stopped.exit_code == 0 && seen(e) == want) break;  // fewer calls than n: never stopped
      ++made;
      const auto rerun = run_program(KAVOBAT_EXE, e.board.dir(), {}, {"-T"});
      EXPECT_EQ(rerun.exit_code, 0) << when << rerun.out << rerun.err;
      EXPECT_EQ(testing_support::check_database(e.board.dir()), Lines{}) << when;
      EXPECT_EQ(seen(e), want) << when << "\n" << stopped.out << stopped.err << "\n" << rerun.out;
      if (::testing::Test::HasFailure()) return;
      ASSERT_LT(n, 3000) << "no end to the " << stop.call << " calls";
    }
    // The run really is stopped at many places of the kinds it makes most.
    const bool many = stop.call == "pwrite64" || stop.call == "unlink";
    EXPECT_TRUE(!many || made > 5) << when_text(stop.inject, stop.call) << ": " << made << " stops";
  }
}

}  // namespace
