// The manager's first screen on a board of 201 areas and 201 uploads: from
// the application object to the cells shown, on the headless screen.

#include <cstdio>
#include <fstream>

#include "bench/bench_support.h"
#include "manager/load_config.h"
#include "manager/manager_app.h"
#include "tests/support/board.h"

int main() {
  testing_support::Board board;
  for (int a = 0; a < 201; ++a) board.add_area(bench::area_key(a), 10);
  for (int u = 0; u < 201; ++u) board.add_file({.name = bench::name_of(u), .area = ""});
  // The temporary stream closes at the end of this statement, so the list is on disk before any
  // round loads the board.
  std::ofstream(board.upload_dir() + "/Files.BBS") << "\r\n";
  board.save_config();
  board.close();

  double best = 1e9;
  for (int round = 0; round < 20; ++round) {
    // The clock starts before the state exists, so each round pays for loading the configuration
    // and building a new screen and application.
    const auto t0 = bench::Clock::now();
    manager::ManagerState state;
    state.program_dir = board.dir();
    if (!manager::LOADCONFIG(state)) return 1;
    platform::term::HeadlessScreen screen;
    platform::FakeClock clock{platform::LocalDateTime{}};
    manager::TManagerApp app(screen, state, clock);
    app.start();
    app.show();
    // Read before shut_down and the check below, so neither counts.
    const double s = bench::seconds_since(t0);
    best = std::min(best, s);
    app.shut_down();
    // The message adds one to count(), so 200 here stands for 201 uploads.
    if (state.download_areas.entries.size() < 200 || state.uploads.count() < 200) {
      std::fprintf(stderr, "the board did not load: %zu areas, %d uploads\n", state.download_areas.entries.size(),
                   state.uploads.count() + 1);
      return 1;
    }
  }
  // The goal is only printed; a slower result still exits with 0.
  std::printf("first screen, 201 areas and 201 uploads: %.2f ms (best of 20; goal under 50 ms)\n", best * 1000);
  return 0;
}
