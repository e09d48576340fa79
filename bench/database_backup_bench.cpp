// KAVOBAT -B, the backup of the database, on a board of 1,000,000 files in
// 50 areas (made once and kept in build/bench-cache), beside cp copying the
// same files followed by sync -f; and the same backup with its progress
// line on a terminal (a pty) beside it into a pipe, which must cost nothing
// that shows (the line is redrawn four times a second, not per block). So
// also the import (-I *, every file already on file: a million calls of
// its progress, one per file) and the AllFiles list (-L, one per area).
//
//   database_backup_bench [--quick] [--files N]   (--quick: 100,000 files)
//
// Each figure is the median of five runs.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_board.h"
#include "bench/bench_support.h"
#include "tests/support/pty.h"
#include "tests/support/run_program.h"

namespace {

namespace stdfs = std::filesystem;
using bench::Clock;
using bench::seconds_since;

constexpr int kRuns = 5;

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The files the backup copied, as its manifest names them.
std::vector<std::string> manifest_names(const std::string& dir) {
  std::vector<std::string> names;
  const std::vector<std::string> lines = testing_support::file_lines(dir + "/KAVOBACK.LST");
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::size_t a = lines[i].find(' '), z = lines[i].find(' ', a + 1);
    names.push_back(lines[i].substr(z + 1));
  }
  return names;
}

double backup_into_pipe(const std::string& dir, const std::map<std::string, std::string>& env,
                        const std::string& into) {
  stdfs::remove_all(into);
  const auto t0 = Clock::now();
  const auto run = testing_support::run_program(KAVOBAT_EXE, dir, env, {"-B", into});
  const double s = seconds_since(t0);
  if (run.exit_code != 0) std::fprintf(stderr, "KAVOBAT -B failed: %s%s\n", run.out.c_str(), run.err.c_str());
  return s;
}

// The same with standard output on the slave side of a pty, whose master
// side is read as a terminal would read it, or on /dev/null (no terminal:
// no progress line). Both are run and waited for alike, so that only the
// progress line tells them apart.
double watched(const std::string& dir, const std::string& root, const std::vector<std::string>& args, bool terminal,
               const std::string& summary) {
  testing_support::Pty pty;
  const auto t0 = Clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int out = ::open(terminal ? pty.slave.c_str() : "/dev/null", O_RDWR);
    ::dup2(out, 1);
    ::setenv("KAVO_DRIVE_D", root.c_str(), 1);
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    std::vector<char*> argv{const_cast<char*>(KAVOBAT_EXE)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(KAVOBAT_EXE, argv.data());
    ::_exit(127);
  }
  int status = 0;
  std::string shown;
  while (::waitpid(pid, &status, WNOHANG) == 0) shown += pty.read_all(2);
  const double s = seconds_since(t0);
  shown += pty.read_all(20);
  if (terminal && shown.find(summary) == std::string::npos) std::fprintf(stderr, "no summary on the terminal\n");
  return s;
}

double backup_watched(const std::string& dir, const std::string& root, const std::string& into, bool terminal) {
  stdfs::remove_all(into);
  return watched(dir, root, {"-B", into}, terminal, "Backed up ");
}

// A step's time on a terminal beside without: the medians of kRuns each.
void step_on_terminal(const std::string& dir, const std::string& root, const std::vector<std::string>& args,
                      const std::string& summary) {
  std::vector<double> quiet, terminal;
  for (int r = 0; r < kRuns; ++r) {
    quiet.push_back(watched(dir, root, args, false, summary));
    terminal.push_back(watched(dir, root, args, true, summary));
  }
  const double q = median(quiet), t = median(terminal);
  std::string shown;
  for (const std::string& a : args) shown += " " + a;
  std::printf("  %-8s no terminal %8.3f s, on a terminal %8.3f s  -> %.3fx (goal: within 1.02x)\n", shown.c_str(),
              q, t, t / q);
}

double cp_and_sync(const std::string& dir, const std::vector<std::string>& names, const std::string& into) {
  stdfs::remove_all(into);
  stdfs::create_directories(into + "/Lists");
  const auto t0 = Clock::now();
  // Each file to its place, as the backup puts it: the program directory's
  // files in one cp, the Lists' in another.
  std::vector<std::string> top = {"cp", "-t", into}, lists = {"cp", "-t", into + "/Lists"};
  for (const std::string& n : names) (n.rfind("Lists/", 0) == 0 ? lists : top).push_back(n);
  testing_support::run_program("/usr/bin/env", dir, {}, top);
  if (lists.size() > 3) testing_support::run_program("/usr/bin/env", dir, {}, lists);
  testing_support::run_program("/usr/bin/env", dir, {}, {"sync", "-f", into});
  return seconds_since(t0);
}

}  // namespace

int main(int argc, char** argv) {
  int files = 1000000;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--quick") files = 100000;
    if (a == "--files" && i + 1 < argc) files = std::stoi(argv[++i]);
  }
  const std::string root = std::string(BENCH_CACHE_DIR) + "/backup-" + std::to_string(files);
  if (!stdfs::exists(root + "/KAVO/.complete")) {
    std::printf("making the board of %d files in %s (once)\n", files, root.c_str());
    bench::make_board(root, files, KEYBUILD_EXE);
  }
  const std::string dir = root + "/KAVO";
  const std::map<std::string, std::string> env = {{"KAVO_DRIVE_D", root}};
  const std::string into = root + "/backup";
  backup_into_pipe(dir, env, into);  // warms the page cache for all that follow
  const std::vector<std::string> names = manifest_names(into);
  std::uintmax_t bytes = 0;
  for (const std::string& n : names) bytes += stdfs::file_size(dir + "/" + n);

  std::vector<double> piped, quiet, terminal, copied;
  for (int r = 0; r < kRuns; ++r) {
    piped.push_back(backup_into_pipe(dir, env, into));
    quiet.push_back(backup_watched(dir, root, into, false));
    terminal.push_back(backup_watched(dir, root, into, true));
    copied.push_back(cp_and_sync(dir, names, root + "/cp-copy"));
  }
  stdfs::remove_all(root + "/cp-copy");
  const double p = median(piped), q = median(quiet), t = median(terminal), c = median(copied);
  std::printf("KAVOBAT -B, %d files' database: %zu files, %.1f MB\n", files, names.size(), bytes / 1e6);
  std::printf("  -B into a pipe          %8.3f s  (median of %d)\n", p, kRuns);
  std::printf("  cp + sync -f            %8.3f s  -> -B is %.2fx (goal: within 1.5x)\n", c, p / c);
  std::printf("  -B, no terminal         %8.3f s  (run and waited for as the next)\n", q);
  std::printf("  -B on a terminal (pty)  %8.3f s  -> %.3fx without a terminal (goal: within 1.02x)\n", t, t / q);
  watched(dir, root, {"-I", "*"}, false, "");  // the first import may enter what the board lacks
  step_on_terminal(dir, root, {"-I", "*"}, "-I: 0 files imported");
  step_on_terminal(dir, root, {"-L", "100"}, "-L: done");
  return 0;
}
