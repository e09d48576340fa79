#pragma once
// What the crash tests share: a board's whole tree kept as it was made, a
// program run stopped by strace at its Nth call of chosen system calls, and
// the names of the file records in use.
//
//   Snapshot snap(root);                 // root: the board's temporary tree
//   for (int n = 1;; ++n) {
//     snap.restore();
//     auto run = run_stopped(KAVOBAT_EXE, dir, {"-I", "*"}, "signal=KILL:when=" + std::to_string(n), "rename");
//     if (run.exit_code == 0) break;     // the run made fewer than n such calls
//     ...rerun, check...
//   }

#include <set>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace testing_support {

// The whole tree of a board (program directory, areas, uploads), copied
// beside it as it was made, so that each stopped run starts from the same
// state. The copy goes with the object.
class Snapshot {
 public:
  explicit Snapshot(const std::string& root);
  ~Snapshot();
  Snapshot(const Snapshot&) = delete;
  Snapshot& operator=(const Snapshot&) = delete;
  void restore() const;

 private:
  std::string root_, copy_;
};

// Runs `exe` with `args` in `dir` under strace, which applies `inject` (an
// strace injection such as "signal=KILL:when=5" or "error=ENOSPC:when=5+")
// to `syscalls` (a comma-separated list, e.g. "pwrite64" or "rename").
// strace counts each system call on its own, so "when=N" with two calls
// stops at the Nth of either. Exit code -1 means the program was killed.
// With Tracing::every_thread the program's threads are stopped too, each
// counted on its own: "when=N" stops at whichever thread's Nth call comes
// first. (Its child processes would be as well: for programs that start none.)
enum class Tracing { main_thread, every_thread };
ProgramRun run_stopped(const std::string& exe, const std::string& dir, const std::vector<std::string>& args,
                       const std::string& inject, const std::string& syscalls = "pwrite64",
                       Tracing tracing = Tracing::main_thread);

// Names of the file records in use ("Y" or "N"), each as often as it is
// in use; empty when the record files do not open.
std::multiset<std::string> names_in_use(const std::string& dir);

}  // namespace testing_support
