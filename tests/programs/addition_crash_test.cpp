// Programs that add files stopped at every write, rename and unlink of a
// run (killed outright, or with the disk full from a write on), then run
// again: whatever the moment, the second run must leave a sound database
// holding what one run that was never stopped leaves, every file with its
// whole description and its uploader.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "database/description_chain.h"
#include "database/record_files.h"
#include "database/record_io.h"
#include "database/records.h"
#include "database/work_mark.h"
#include "tests/support/board.h"
#include "tests/support/crash_support.h"
#include "tests/support/db_checker.h"
#include "tests/support/run_program.h"
#include "tests/support/storage_support.h"

namespace {

using testing_support::Board;
using testing_support::check_database;
using testing_support::run_program;
using testing_support::Snapshot;
using testing_support::write_file;
namespace db = database;
namespace stdfs = std::filesystem;
using Lines = std::vector<std::string>;

// Everything a sysop or a caller sees of each file in use, one line per
// file in name order (record numbers left out: a rerun may take others).
Lines contents(const std::string& dir) {
  Lines out;
  db::RecordFiles rf;
  if (rf.open(dir) != nullptr) return {"record files do not open"};
  db::FILEDATATYPE f;
  for (std::int32_t r = 1; r < storage::FILELEN(rf.files); ++r) {
    db::get_record(rf.files, r, f);
    if (f.ONLINE != 'Y' && f.ONLINE != 'N') continue;
    std::string line = f.FILENAM + " size " + f.SIZE + " areas";
    for (const std::string& k : f.AREAKEY) line += " [" + k + "]";
    line += " " + std::string(1, f.ONLINE) + " date " + std::to_string(f.DATEKEY) + " dl " +
            std::to_string(f.NUMOFDL) + " disk " + std::to_string(f.BACKUPDISK) + " group " +
            std::to_string(f.BACKUPGROUP) + " by [" + f.UPLOADEDBY + "] desc";
    for (const std::string& d : db::description_texts(rf.descs, f.DESCRECNUM)) line += " |" + d;
    out.push_back(line);
  }
  rf.close();
  std::sort(out.begin(), out.end());
  return out;
}

// The lists a run writes where callers see them.
Lines lists(const Board& b, const std::vector<std::string>& areas) {
  Lines out;
  std::vector<std::string> dirs = {b.upload_dir()};
  for (const std::string& a : areas) dirs.push_back(b.area_dir(a));
  for (const std::string& d : dirs) {
    for (const char* name : {"Files.BBS", "OffLine.BBS"}) {
      const std::string p = d + "/" + name;
      out.push_back(p + ":\n" + (stdfs::exists(p) ? testing_support::read_file(p) : std::string("(none)")));
    }
  }
  return out;
}

struct Expected {
  Lines database;
  Lines lists;
};

struct Run {
  std::string exe;
  Lines args;
};

// One program, one board, every stop of one kind: for each n the run is
// stopped at the nth call, then run again whole, and must end as `want`.
// Returns how many stops were made.
int stop_everywhere(Board& b, const std::vector<std::string>& areas, const Snapshot& snap, const Run& run,
                    const std::string& syscall, const std::string& fault, const Expected& want) {
  int stops = 0;
  for (int n = 1;; ++n) {
    snap.restore();
    const std::string when = fault + " at " + syscall + " " + std::to_string(n);
    const std::string inject = fault == "kill" ? "signal=KILL:when=" + std::to_string(n)
                                               : "error=ENOSPC:when=" + std::to_string(n) + "+";
    auto stopped = testing_support::run_stopped(run.exe, b.dir(), run.args, inject, syscall);
    if (stopped.exit_code == 0) break;  // fewer calls than n: the run was never stopped
    ++stops;
    if (fault == "kill") {
      EXPECT_EQ(stopped.exit_code, -1) << when << ": " << stopped.out << stopped.err;
    }
    auto rerun = run_program(run.exe, b.dir(), {}, run.args);
    EXPECT_EQ(rerun.exit_code, 0) << when << ":\n" << rerun.out << rerun.err;
    EXPECT_EQ(check_database(b.dir()), Lines{}) << when;
    EXPECT_EQ(contents(b.dir()), want.database) << when;
    EXPECT_EQ(lists(b, areas), want.lists) << when;
    EXPECT_FALSE(stdfs::exists(b.path(std::string(db::kWorkMarkFile)))) << when;
    if (::testing::Test::HasFailure()) return stops;  // one stop's report is enough to read
    if (n >= 2000) ADD_FAILURE() << "no end to the " << syscall << " calls";
  }
  return stops;
}

// Runs the program once unstopped on a fresh copy and takes what it left.
Expected unstopped(Board& b, const std::vector<std::string>& areas, const Snapshot& snap, const Run& run) {
  snap.restore();
  auto whole = run_program(run.exe, b.dir(), {}, run.args);
  EXPECT_EQ(whole.exit_code, 0) << whole.out << whole.err;
  EXPECT_EQ(check_database(b.dir()), Lines{});
  return {contents(b.dir()), lists(b, areas)};
}

struct Stop {
  std::string syscall, fault;
  int at_least;  // the run really is stopped at many places of this kind
};

void stop_at_each(Board& b, const std::vector<std::string>& areas, const Run& run, const std::vector<Stop>& stops) {
  Snapshot snap(stdfs::path(b.dir()).parent_path());
  const Expected want = unstopped(b, areas, snap, run);
  for (const Stop& s : stops) {
    const int made = stop_everywhere(b, areas, snap, run, s.syscall, s.fault, want);
    EXPECT_GE(made, s.at_least) << s.fault << " at " << s.syscall;
    if (::testing::Test::HasFailure()) return;
  }
}

void put_list(const std::string& dir, const Lines& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  write_file(dir + "/Files.BBS", text);
}

// Two areas with FILES.BBS lists: descriptions of one to seven lines, files
// the list does not name, a name the list names but the disk lacks, a base
// name in both areas, and a file already on record.
TEST(AdditionCrash, KavobatImportOfEveryArea) {
  Board b;
  b.add_area("A");
  b.add_area("B", 10, 2);
  b.add_file({.name = "OLD.ZIP", .area = "A", .description = {"on record already"}, .uploader = "Sysop"});
  b.close();
  const std::string long_text(300, 'x');
  for (const char* n : {"ONE.ZIP", "TWO.ARJ", "LONG.ZIP", "PLAIN.LZH", "OLD.ZIP"}) b.put_disk_file(b.area_dir("A"), n, 321);
  for (const char* n : {"TWO.ZIP", "GAME.ZIP", "EXTRA.ARC"}) b.put_disk_file(b.area_dir("B"), n, 4321);
  put_list(b.area_dir("A"), {"ONE.ZIP      One line", "TWO.ARJ      " + std::string(60, 'w') +
                             " then words after the first cut", "LONG.ZIP     " + long_text, "GONE.ZIP     not here",
                             "OLD.ZIP      listed again"});
  put_list(b.area_dir("B"), {"TWO.ZIP      a duplicate by base name", "GAME.ZIP     A game of words, split at a "
                             "blank somewhere past the forty-fifth column of it"});
  stop_at_each(b, {"A", "B"}, {KAVOBAT_EXE, {"-I", "*"}},
               {{"pwrite64", "kill", 12}, {"write", "kill", 1}, {"rename", "kill", 0}, {"unlink", "kill", 1},
                {"pwrite64", "full", 12}});
}

// Uploads described in the upload Files.BBS and not, their uploaders in the
// BBS's upload log, loaded by -F and looked at again by -O; the lists of
// both are written.
TEST(AdditionCrash, KavobatLoadOfUploadsByFThenO) {
  Board b;
  b.add_area("A");
  b.add_file({.name = "AREA.ZIP", .area = "A", .description = {"in an area"}});
  b.add_file({.name = "KNOWN.ZIP", .description = {"an upload on record"}, .uploader = "Earlier Caller"});
  b.close();
  for (const char* n : {"NEWONE.ZIP", "NEWTWO.ARJ", "QUIET.ZIP", "NOLOG.ZIP", "KNOWN.ZIP"}) {
    b.put_disk_file(b.upload_dir(), n, 777);
  }
  put_list(b.upload_dir(), {"NEWONE.ZIP   The first new upload", "NEWTWO.ARJ   " + std::string(120, 'd'),
                            "NOLOG.ZIP    no line in the log names it", "MISSING.ZIP  not in the directory"});
  write_file(b.bbs_dir() + "/UpLoads.Log", "01-Jan-95 NEWONE.ZIP - Ann Caller\r\n"
                                            "01-Jan-95 NEWTWO.ARJ - Bob Caller From A Place Whose Name Runs Past "
                                            "The Field\r\n01-Jan-95 QUIET.ZIP - Cy\r\n");
  // The lists' old Files.BBS become their backups by an exchange of names (renameat2).
  stop_at_each(b, {"A"}, {KAVOBAT_EXE, {"-F", "-O"}},
               {{"pwrite64", "kill", 10}, {"write", "kill", 1}, {"rename", "kill", 2}, {"renameat2", "kill", 2},
                {"unlink", "kill", 1}, {"pwrite64", "full", 10}});
}

// Orphans in two areas beside files that vanished: DbAudit removes those and
// enters these with the fixed description.
TEST(AdditionCrash, DbAuditOrphanImport) {
  Board b;
  b.add_area("A");
  b.add_area("B", 10, 3);
  b.add_xref_area("X");
  b.add_file({.name = "KEEP.ZIP", .area = "A", .xrefs = {"X"}, .description = {"kept", "two lines"}});
  b.add_file({.name = "GONE.ZIP", .area = "A", .description = {"a", "b"}, .on_disk = false});
  b.add_file({.name = "UPGONE.ZIP", .description = {"gone upload"}, .on_disk = false});
  b.close();
  for (const char* n : {"ORPH1.ZIP", "ORPH2.ARJ", "KEEP.ARJ"}) b.put_disk_file(b.area_dir("A"), n, 50);
  for (const char* n : {"ORPH3.ZIP", "ORPH4.LZH"}) b.put_disk_file(b.area_dir("B"), n, 60);
  stop_at_each(b, {}, {DBAUDIT_EXE, {}},
               {{"pwrite64", "kill", 20}, {"write", "kill", 1}, {"unlink", "kill", 1}, {"pwrite64", "full", 20}});
}

}  // namespace
