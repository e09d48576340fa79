// DbAudit on a board of 7,000 files in 10 areas, all of them on disk: once
// with nothing to do, once after 400 of them vanished from their
// directories (each is then removed with all its keys). The removals should
// cost little beside the walk itself: the goal is under three times the run
// with nothing to remove.
//
//   dbaudit_bench [--quick]

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/bench_support.h"
#include "tests/support/board.h"
#include "tests/support/run_program.h"

namespace {

using bench::Clock;
using bench::name_of;
using testing_support::Board;

constexpr int kAreas = 10;

std::string area_of(int i) { return std::string(1, static_cast<char>('A' + i % kAreas)); }

double dbaudit_seconds(const Board& b, int* log_lines) {
  auto t0 = Clock::now();
  auto run = testing_support::run_program(DBAUDIT_EXE, b.dir());
  double s = std::chrono::duration<double>(Clock::now() - t0).count();
  if (run.exit_code != 0) std::fprintf(stderr, "DbAudit failed: %s\n", run.err.c_str());
  *log_lines = static_cast<int>(testing_support::file_lines(b.path("DbAudit.Log")).size());
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::string(argv[1]) == "--quick";
  const int files = quick ? 1400 : 7000, vanished = quick ? 80 : 400;
  Board b;
  for (int a = 0; a < kAreas; ++a) b.add_area(area_of(a));
  for (int i = 0; i < files; ++i) b.add_file({.name = name_of(i), .area = area_of(i), .size = 10});
  b.close();
  int lines = 0;
  const double idle = dbaudit_seconds(b, &lines);
  std::printf("%d files, nothing to remove: %.3f s (%d log lines)\n", files, idle, lines);
  for (int i = 0; i < vanished; ++i) {
    std::filesystem::remove(b.area_dir(area_of(i * files / vanished)) + "/" + name_of(i * files / vanished));
  }
  const double busy = dbaudit_seconds(b, &lines);
  std::printf("%d files, %d vanished: %.3f s (%d log lines), %.2f times the run with nothing to remove\n", files,
              vanished, busy, lines, busy / idle);
  return 0;
}
