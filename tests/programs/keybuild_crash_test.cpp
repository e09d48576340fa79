// The rebuild of every index (KeyBuild, and the repair a writer's start
// makes after an unclean stop) stopped at every call of each system call
// that changes a file or makes it durable: the next run gives the indexes
// an uninterrupted run gives, byte for byte, the same files in use, and no
// temporary file. And the order in which a whole run's new indexes reach
// the disk, from its trace: a power cut must find each index whole, old or
// new, with the in-work mark still there until every new one is in place.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "database/work_mark.h"
#include "tests/support/board.h"
#include "tests/support/crash_support.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::Board;
using testing_support::read_file;
using testing_support::run_program;
using testing_support::write_file;
namespace stdfs = std::filesystem;
using Lines = std::vector<std::string>;

constexpr std::string_view kTemporary = ".kavo-keys-";

// Two download areas (the second with a backup group), a cross-reference
// area, files on and off line, and two uploads: what every index holds.
struct RebuildBoard {
  Board b;
  RebuildBoard() {
    b.add_area("A");
    b.add_area("B", 10, 2);
    b.add_xref_area("X");
    const std::int16_t disk = b.add_backup_disk(2, 5000);
    for (int i = 0; i < 40; ++i) {
      const bool backed = i % 4 == 1;
      b.add_file({.name = "F" + std::to_string(i) + ".ZIP", .area = i % 2 ? "B" : "A",
                  .xrefs = i % 3 ? Lines{} : Lines{"X"}, .day = 1 + i % 28, .online = backed ? 'N' : 'Y',
                  .backup_disk = backed ? disk : std::int16_t{-1}, .on_disk = false});
    }
    b.add_file({.name = "UP1.ZIP", .on_disk = false});  // dropped by KeyBuild, kept by the repair
    b.add_file({.name = "UP2.ZIP", .xrefs = {"X"}, .on_disk = false});
    b.close();
    // What UPLDNAME needs to start; an empty log gives it nothing more to do.
    write_file(b.bbs_dir() + "/QuickCfg.DAT", std::string(2084, '\0'));
    write_file(b.bbs_dir() + "/UpLoads.Log", "");
  }
  std::string root() const { return stdfs::path(b.dir()).parent_path(); }
};

struct Outcome {
  std::map<std::string, std::string> indexes;  // name -> bytes
  std::multiset<std::string> names;            // file records in use
};

Outcome outcome_of(const std::string& dir) {
  Outcome o;
  for (const auto& e : stdfs::directory_iterator(dir)) {
    if (e.path().extension() == ".IDX") o.indexes[e.path().filename()] = read_file(e.path());
  }
  o.names = testing_support::names_in_use(dir);
  return o;
}

Lines temporary_files(const std::string& dir) {
  Lines out;
  for (const auto& e : stdfs::directory_iterator(dir)) {
    if (e.path().filename().string().starts_with(kTemporary)) out.push_back(e.path().filename());
  }
  return out;
}

void expect_as_uninterrupted(const Outcome& want, const std::string& dir, const std::string& when) {
  const Outcome got = outcome_of(dir);
  EXPECT_EQ(got.names, want.names) << when;
  for (const auto& [name, bytes] : want.indexes) {
    const auto it = got.indexes.find(name);
    EXPECT_TRUE(it != got.indexes.end() && it->second == bytes) << name << " differs, " << when;
  }
  EXPECT_EQ(got.indexes.size(), want.indexes.size()) << when;
  EXPECT_EQ(temporary_files(dir), Lines{}) << when;
  EXPECT_FALSE(stdfs::exists(dir + "/" + std::string(database::kWorkMarkFile))) << when;
}

struct Rebuilder {
  std::string what;
  std::string exe;
  bool unclean_stop;  // KAVO.RUN is there before the run: a writer's start repairs first
};

const Rebuilder kRebuilders[] = {
    {"KeyBuild", KEYBUILD_EXE, false},
    {"UPLDNAME's repair", UPLDNAME_EXE, true},
};

struct Stop {
  std::string syscalls;
  testing_support::Tracing tracing;
};

// The syncs of the new indexes run on threads of their own.
const Stop kStops[] = {
    {"pwrite64", testing_support::Tracing::main_thread},
    {"unlink", testing_support::Tracing::main_thread},
    {"rename", testing_support::Tracing::main_thread},
    {"fsync", testing_support::Tracing::main_thread},
    {"fdatasync", testing_support::Tracing::every_thread},
};

TEST(RebuildCrash, StoppedAtEveryCallTheNextRunGivesWhatAnUninterruptedRunGives) {
  for (const Rebuilder& run : kRebuilders) {
    RebuildBoard rb;
    if (run.unclean_stop) write_file(rb.b.path(std::string(database::kWorkMarkFile)), "KAVOBAT started\r\n");
    const testing_support::Snapshot snap(rb.root());
    const testing_support::ProgramRun whole = run_program(run.exe, rb.b.dir());
    ASSERT_EQ(whole.exit_code, 0) << run.what << whole.out << whole.err;
    const Outcome want = outcome_of(rb.b.dir());
    for (const Stop& stop : kStops) {
      int n = 1;
      for (;; ++n) {
        const std::string when = run.what + " killed at " + stop.syscalls + " " + std::to_string(n);
        snap.restore();
        auto stopped = testing_support::run_stopped(run.exe, rb.b.dir(), {}, "signal=KILL:when=" + std::to_string(n),
                                                    stop.syscalls, stop.tracing);
        if (stopped.exit_code == 0) break;  // the run makes fewer such calls
        ASSERT_EQ(stopped.exit_code, -1) << when << ": " << stopped.out << stopped.err;
        auto rerun = run_program(run.exe, rb.b.dir());
        ASSERT_EQ(rerun.exit_code, 0) << when << ":\n" << rerun.out << rerun.err;
        expect_as_uninterrupted(want, rb.b.dir(), when);
        ASSERT_LT(n, 1000);
      }
      // Each run renames the nine indexes and syncs the directory twice.
      EXPECT_GT(n, 2) << run.what << " was never stopped at " << stop.syscalls;
    }
  }
}

// One call of a run's trace (strace -f -y): its line and what it names.
struct Call {
  std::size_t line;
  std::string text;
};

bool has(const std::string& line, std::string_view part) { return line.find(part) != std::string::npos; }

TEST(RebuildCrash, EveryNewIndexIsOnDiskBeforeTheFirstRenameAndEveryRenameBeforeTheMarkGoes) {
  RebuildBoard rb;
  testing_support::TempDir out;
  const std::string trace = out / "trace";
  auto r = run_program("/usr/bin/strace", rb.b.dir(), {{"ASAN_OPTIONS", "detect_leaks=0"}},
                       {"-f", "-qq", "-y", "-o", trace, "-e", "trace=fsync,fdatasync,rename,renameat,renameat2,unlink,unlinkat",
                        KEYBUILD_EXE});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  const std::string dir_sync = "<" + stdfs::canonical(rb.b.dir()).string() + ">)";
  const Lines lines = testing_support::file_lines(trace);
  std::vector<std::size_t> renames, dir_syncs, data_syncs;
  std::set<std::string> synced, renamed;
  std::size_t mark_removed = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    if (has(l, "fdatasync")) {
      data_syncs.push_back(i);  // a call, or the end of one another thread's call interrupted in the trace
      const std::size_t at = l.find(kTemporary);
      if (at != std::string::npos) synced.insert(l.substr(at, l.find('>', at) - at));
    }
    if (has(l, "fsync(") && has(l, dir_sync)) dir_syncs.push_back(i);
    if (has(l, "rename") && has(l, kTemporary)) {
      renames.push_back(i);
      const std::size_t at = l.find(kTemporary);
      renamed.insert(l.substr(at, l.find('"', at) - at));
    }
    if (has(l, "unlink") && has(l, "\"KAVO.RUN\"")) mark_removed = i;
  }
  ASSERT_EQ(renamed.size(), 9u) << "the area index, 3 area indexes, uploads, not backed up, dates, 2 catalogues";
  EXPECT_EQ(renames.size(), renamed.size());
  EXPECT_EQ(synced, renamed);  // every new index was synced...
  const auto sync_between = [&](std::size_t after, std::size_t before) {
    for (std::size_t s : dir_syncs) {
      if (s > after && s < before) return true;
    }
    return false;
  };
  // ...and every data sync had ended, and the directory was synced (the
  // new names and the mark on disk), before the first rename;
  ASSERT_FALSE(data_syncs.empty());
  EXPECT_LT(data_syncs.back(), renames.front());
  EXPECT_TRUE(sync_between(data_syncs.back(), renames.front()));
  // the directory was synced after the last rename, before the mark went.
  ASSERT_GT(mark_removed, 0u);
  EXPECT_TRUE(sync_between(renames.back(), mark_removed));
}

}  // namespace
