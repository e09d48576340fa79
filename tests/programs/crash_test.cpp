// KeyBuild and DbAudit stopped at every write of a run: killed outright, or
// with the disk full from that write on. Whatever the moment, the next run
// must leave a sound database that still holds every file on disk.
//
// strace ends the program at its Nth pwrite64 (every write of a record,
// index page, log or mark goes through one).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "database/db_files.h"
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
using testing_support::check_database;
using testing_support::run_program;
namespace db = database;
namespace stdfs = std::filesystem;
using Lines = std::vector<std::string>;

using testing_support::names_in_use;
using testing_support::Snapshot;

// The inject text names the fault and the write it falls on: "signal=KILL:when=3" kills the
// program at its third write, "error=ENOSPC:when=3+" makes the third write and each later one fail
// as on a full disk.
testing_support::ProgramRun run_stopped(const std::string& exe, const std::string& dir, const std::string& inject) {
  return testing_support::run_stopped(exe, dir, {}, inject);
}

// Holds one case for each thing the audit has to decide: area files and an upload that stay, an
// area file and an upload whose disk files are gone, and two disk files without records. One run
// therefore both removes and adds, and the stops fall into both kinds of work.
struct CrashBoard {
  Board b;
  CrashBoard() {
    b.add_area("A");
    b.add_xref_area("X");
    b.add_file({.name = "KEEP1.ZIP", .area = "A", .description = {"kept", "two lines"}});
    b.add_file({.name = "KEEP2.ZIP", .area = "A", .xrefs = {"X"}});
    b.add_file({.name = "GONE.ZIP", .area = "A", .xrefs = {"X"}, .description = {"a", "b", "c"}, .on_disk = false});
    b.add_file({.name = "UPKEEP.ZIP", .description = {"an upload"}});
    b.add_file({.name = "UPGONE.ZIP", .description = {"gone upload"}, .on_disk = false});
    // Closed before the snapshot is taken, because from here on other processes work on these
    // files.
    b.close();
    // These two go straight to the disk with no record, so the audit has to enter them itself.
    b.put_disk_file(b.area_dir("A"), "NEW1.ZIP", 100);
    b.put_disk_file(b.area_dir("A"), "NEW2.ARJ", 200);
  }
  // The parent directory holds the area directories as well as the database, so a snapshot of it
  // brings both back.
  std::string root() const { return stdfs::path(b.dir()).parent_path(); }
};

// What every run that ended normally must leave.
void expect_sound(const std::string& dir, const std::set<std::string>& wanted, const std::string& when) {
  EXPECT_EQ(check_database(dir), Lines{}) << when;
  // A multiset keeps a name that is in use twice; the set comparison below would fold the two into
  // one and pass.
  std::multiset<std::string> names = names_in_use(dir);
  for (const std::string& n : names) EXPECT_EQ(names.count(n), 1u) << n << " twice, " << when;
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), wanted) << when;
  // A mark left behind would make the next run take this one for an unclean stop.
  EXPECT_FALSE(stdfs::exists(dir + "/" + std::string(db::kWorkMarkFile))) << when;
}

// GONE.ZIP and UPGONE.ZIP are missing here because they have records but no disk file.
const std::set<std::string> kAfterAudit = {"KEEP1.ZIP", "KEEP2.ZIP", "NEW1.ZIP", "NEW2.ARJ", "UPKEEP.ZIP"};

TEST(Crash, DbAuditKilledAtEveryWriteIsRepairedByTheNextRun) {
  CrashBoard cb;
  Snapshot snap(cb.root());
  int n = 1;
  for (;; ++n) {
    // The rerun of the previous pass finished the work, so without a fresh copy the next run would
    // have almost nothing left to be stopped in.
    snap.restore();
    auto stopped = run_stopped(DBAUDIT_EXE, cb.b.dir(), "signal=KILL:when=" + std::to_string(n));
    if (stopped.exit_code == 0) break;  // the run has fewer writes than n
    // A killed run shows as -1. Any other code means the program gave up by itself, which is not
    // the case under test.
    ASSERT_EQ(stopped.exit_code, -1) << "write " << n << ": " << stopped.out << stopped.err;
    auto rerun = run_program(DBAUDIT_EXE, cb.b.dir());
    ASSERT_EQ(rerun.exit_code, 0) << "after a kill at write " << n << ":\n" << rerun.out << rerun.err;
    expect_sound(cb.b.dir(), kAfterAudit, "kill at write " + std::to_string(n));
    // Ends the loop if the program keeps being stopped however large n gets.
    ASSERT_LT(n, 1000);
  }
  // If the injection never took effect, the first run would end with 0 and leave n at 1, and the
  // loop would have proved nothing.
  EXPECT_GT(n, 20);  // the run was really stopped at many places
  expect_sound(cb.b.dir(), kAfterAudit, "the run that was not stopped");
}

// Here the program lives on and sees its writes fail, so it must end with a positive exit code and
// a message, not with the -1 of a kill.
TEST(Crash, DbAuditOnAFullDiskReportsAndTheRerunRepairs) {
  CrashBoard cb;
  Snapshot snap(cb.root());
  for (int n = 1;; ++n) {
    snap.restore();
    // The closing "+" keeps the disk full; without it only write n would fail and the later ones
    // would succeed.
    auto stopped = run_stopped(DBAUDIT_EXE, cb.b.dir(), "error=ENOSPC:when=" + std::to_string(n) + "+");
    if (stopped.exit_code == 0) break;
    const std::string when = "disk full from write " + std::to_string(n);
    EXPECT_GT(stopped.exit_code, 0) << when;
    // The details reach the sysop even when TACCESS.ERR cannot take them.
    EXPECT_TRUE(stopped.err.find("File: ") != std::string::npos || stopped.err.find("Runtime error") != std::string::npos)
        << when << ": " << stopped.err;
    auto rerun = run_program(DBAUDIT_EXE, cb.b.dir());
    ASSERT_EQ(rerun.exit_code, 0) << when << ":\n" << rerun.out << rerun.err;
    expect_sound(cb.b.dir(), kAfterAudit, when);
    ASSERT_LT(n, 1000);
  }
}

TEST(Crash, KeyBuildKilledAtEveryWriteIsRepairedByTheNextRun) {
  Board b;
  b.add_area("A");
  b.add_area("B", 10, 2);
  b.add_xref_area("X");
  b.add_backup_disk(2, 5000);
  // Even numbers go to area B, odd ones to A, and each third file is also in X: F0 is in B and X,
  // F3 in A and X, F1 in A only. The stops thus fall into the building of several indexes.
  for (int i = 0; i < 90; ++i) {
    b.add_file({.name = "F" + std::to_string(i) + ".ZIP", .area = i % 2 ? "A" : "B",
                .xrefs = i % 3 ? std::vector<std::string>{} : std::vector<std::string>{"X"}, .on_disk = false});
  }
  b.close();
  // None of the 90 files is on disk, yet all their names are expected: a key rebuild must keep
  // records without looking for the files.
  std::set<std::string> expected;
  for (int i = 0; i < 90; ++i) expected.insert("F" + std::to_string(i) + ".ZIP");
  Snapshot snap(stdfs::path(b.dir()).parent_path());
  int n = 1;
  for (;; ++n) {
    snap.restore();
    auto stopped = run_stopped(KEYBUILD_EXE, b.dir(), "signal=KILL:when=" + std::to_string(n));
    if (stopped.exit_code == 0) break;
    ASSERT_EQ(stopped.exit_code, -1) << "write " << n << ": " << stopped.out << stopped.err;
    auto rerun = run_program(KEYBUILD_EXE, b.dir());
    ASSERT_EQ(rerun.exit_code, 0) << "after a kill at write " << n << ":\n" << rerun.out << rerun.err;
    expect_sound(b.dir(), expected, "kill at write " + std::to_string(n));
    ASSERT_LT(n, 1000);
  }
  EXPECT_GT(n, 20);
}

}  // namespace
