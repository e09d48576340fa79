#pragma once
// The manager on a board for the benchmarks: on the headless screen, with
// its file operations, children writing to /dev/null, events run to the
// end of the queue.

#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string>

#include "bench/bench_support.h"
#include "manager/file_ops.h"
#include "manager/load_config.h"
#include "manager/manager_app.h"

namespace bench {

struct ManagerRun {
  // `configure` changes the configuration as loaded, before start-up.
  explicit ManagerRun(const std::string& dir, const std::function<void(manager::ManagerState&)>& configure = {}) {
    state.program_dir = dir;
    if (!manager::LOADCONFIG(state)) std::exit(1);
    if (configure) configure(state);
    app.set_file_operations(&ops);
    app.set_child_output("/dev/null");
    app.start();
    if (!state.database_open) std::exit(1);
  }
  // Seconds to handle `events` and whatever they lead to.
  double timed(std::initializer_list<platform::term::Event> events) {
    screen.push(events);
    const auto t0 = Clock::now();
    while (app.handle_next()) {
    }
    return seconds_since(t0);
  }
  manager::ManagerState state;
  platform::term::HeadlessScreen screen;
  platform::FakeClock clock{platform::LocalDateTime{}};
  manager::ManagerOperations ops;
  manager::TManagerApp app{screen, state, clock};
};

}  // namespace bench
