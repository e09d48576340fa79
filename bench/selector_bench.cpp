// The manager's browsing on big boards, headless: a key in the download
// selector's file list of 1501 files (the list and its pane drawn, the
// screen shown), and a keyword search through 300,000 description records
// to "End of Search" beside SQLite's LIKE scan of the same lines.


#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "bench/bench_support.h"
#include "bench/sqlite_like.h"
#include "bench/manager_run.h"
#include "database/record_io.h"
#include "manager/file_search_dialog.h"
#include "manager/load_config.h"
#include "manager/manager_app.h"
#include "tests/support/board.h"

namespace {

using platform::term::Event;
using platform::term::Key;

constexpr int kFiles = 1501;
constexpr int kDescriptionRecords = 300000;

std::string line_of(int i) { return "A fine file number " + std::to_string(i) + " for the caller to fetch"; }


void key_in_file_list() {
  testing_support::Board board;
  board.add_area("A");
  for (int i = 0; i < kFiles; ++i) {
    board.add_file({.name = bench::name_of(i), .area = "A", .description = {"one", "two", "three"}});
  }
  board.close();
  bench::ManagerRun m(board.dir());
  // Two keys are queued and each handle_next takes one, so both calls are needed before the list
  // is up.
  m.screen.push({Event::named(Key::f6), Event::named(Key::enter)});
  m.app.handle_next();
  m.app.handle_next();
  m.app.show();
  // Without the full list the timings would describe some other screen, so the program stops with
  // status 1.
  if (m.state.files.entries.size() != static_cast<std::size_t>(kFiles)) std::exit(1);
  std::vector<double> times;
  // The five keys take turns, 600 presses each. Home comes last, so each cycle begins again at the
  // top of the list.
  const Key keys[] = {Key::down, Key::page_down, Key::up, Key::end, Key::home};
  for (int i = 0; i < 3000; ++i) {
    // The key is queued before the clock starts, so only its handling and the drawing are timed.
    m.screen.push(Event::named(keys[i % 5]));
    const auto t0 = bench::Clock::now();
    m.app.handle_next();
    m.app.show();
    times.push_back(bench::seconds_since(t0));
  }
  std::sort(times.begin(), times.end());
  // Of 3000 sorted times the median is taken at index 1500, the upper of the two middle ones.
  std::printf("key in the file list of %d files, pane and screen: median %.3f ms, worst %.3f ms "
              "(goals under 5 ms, and under 1 ms)\n",
              kFiles, times[times.size() / 2] * 1000, times.back() * 1000);
  m.app.shut_down();
}

void keyword_search() {
  testing_support::Board board;
  board.add_area("A");
  for (int i = 0; i < kDescriptionRecords; ++i) {
    // Each record is a chain of its own, since its next link is -1. Three in a row share an owner:
    // i = 0 to 2 belong to file 1 and i = 3 to 5 to file 2, the same numbering the SQLite table
    // gets below.
    database::add_record(board.db().descs, database::DESCDATATYPE{line_of(i), -1, 1 + i / 3});
  }
  board.close();
  bench::ManagerRun m(board.dir());
  double best = 1e9;
  for (int round = 0; round < 5; ++round) {
    manager::TFileSearchDialog dialog(m.app);
    m.state.locator.kind = 'K';
    const auto t0 = bench::Clock::now();
    dialog.start("nosuchword");
    // The search counts as finished when start returns. The best of five rounds is kept, to match
    // the five rounds given to SQLite.
    best = std::min(best, bench::seconds_since(t0));
  }
  long hits = 0;
  const double like = bench::sqlite_like_seconds(
      kDescriptionRecords, [](int i) { return 1 + i / 3; }, line_of, "NOSUCHWORD", hits, 5);
  if (hits != 0) std::exit(1);
  std::printf("keyword search of %d description records to End of Search: %.1f ms; SQLite LIKE scan %.1f ms "
              "(%.2fx; goal within 2x)\n",
              kDescriptionRecords, best * 1000, like * 1000, best / like);
  m.app.shut_down();
}

}  // namespace

int main() {
  key_in_file_list();
  keyword_search();
  return 0;
}
