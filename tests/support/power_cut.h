#pragma once
// The power-cut test of one writer, as SQLite's crash tests do it: the run
// is recorded (KAVO_FS_RECORD), every state a cut may leave is built from
// the record under both models (op_replay.h), and for each the next start
// (the same command again, as a sysop reruns the night) must leave a sound
// database and what an uninterrupted run leaves: the state of one run, or
// of one run and its rerun.
//
//   Board b; ...; b.close();
//   const PowerCutResult r = power_cut_test(b.root(), b.dir(), {KAVOBAT_EXE, {"-F"}});
//   EXPECT_EQ(r.failures, Lines{});

#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/board_dump.h"
#include "tests/support/op_replay.h"

namespace testing_support {

// What a state's next start must leave.
enum class Outcome {
  // Each entry of the dump as one run or as a run and its rerun leave it
  // (a batch job: the next start carries on with the night's work).
  one_or_two_runs,
  // The whole dump as the run leaves it or as the board was before it (an
  // operation of the manager: the next start finishes it or undoes it).
  done_or_undone,
};

struct Writer {
  std::string exe;
  std::vector<std::string> args;
  // The next start after a cut; empty: the same command again.
  std::vector<std::string> next_args = {};
  Outcome outcome = Outcome::one_or_two_runs;
  std::map<std::string, std::string> env = {};
  // Files (relative to the root) that are a run's report of what it did,
  // made anew by each run (DbAudit.Log): a rerun's says what the rerun
  // did, not what the cut run did, so they are not compared.
  std::set<std::string> reports = {};
  // A floppy image outside the root that mtools writes (not in the record).
  // mtools' every change is followed by a sync of every file system, which
  // the record holds: a state cut before the first such sync finds the
  // image as it was, one cut after the last finds it as the run left it,
  // and one cut between (a label written, the copy not) is not tried.
  std::string floppy_image = {};
};

struct PowerCutResult {
  std::size_t ops = 0;                         // operations below the root the run made
  std::map<Model, std::size_t> tried, failed;  // states, by model
  std::size_t floppy_between = 0;              // states not tried: the floppy half written
  std::vector<std::string> failures;           // one paragraph per failing state
  std::vector<std::string> untracked;          // paths the record could not follow
  std::vector<std::string> made_outside;       // files an outside program made (op_replay.h)
  std::vector<std::string> unsteady;           // dump entries two uninterrupted runs disagree on
  BoardDump before, once, twice;               // before the run, after it, and after its rerun
};

// REQUIRES: `root` holds the whole board as it is before the run (its
// record files closed); `program_dir` is its program directory. Leaves
// the last state's rerun at `root`.
PowerCutResult power_cut_test(const std::string& root, const std::string& program_dir, const Writer& w,
                              const CutLimits& limits = {});

// "ext4: 12 states, 0 failing; posix: ..." for a test's log.
std::string summary(const PowerCutResult& r);

}  // namespace testing_support
