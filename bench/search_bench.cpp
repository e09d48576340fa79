// The caller searches on a board of 100,000 files with three description
// lines each (300,000 description records; made once and kept in
// build/bench-cache): the keyword search's time to its last result beside
// SQLite scanning the same texts with LIKE, a name search, and a new-files
// search over the last year. The listing goes to a counter with no page
// prompts, so the figures are the search alone.
//
// Then the same name search again and again beside KeyBuild rebuilding the
// board's indexes in a loop (whole processes): the search's median and worst
// time beside its time on the quiet board, and KeyBuild's time beside its
// time with no search running.
//
//   search_bench [--quick]     (--quick: 10,000 files)


#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "bench/sqlite_like.h"
#include "database/area_table.h"
#include "database/config.h"
#include "database/db_files.h"
#include "database/new_database.h"
#include "database/record_files.h"
#include "database/record_io.h"
#include "doors/searches.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

namespace db = database;
namespace stdfs = std::filesystem;
using bench::Clock;
using bench::name_of;
using bench::area_key;
using bench::seconds_since;

// Quick and full boards alike spread their files evenly over these areas: 2000 files in each for
// the full board, 200 for the quick one.
constexpr int kAreas = 50;
constexpr int kLines = 3;
// File i is dated 30000 + i % 5000, so DATEKEY runs from 30000 to 34999, with 20 files a day on
// the full board and 2 on the quick one. The end of the range must still fit in 16 bits.
constexpr std::uint16_t kFirstDate = 30000, kDays = 5000;

// One file in a hundred mentions a modem, in its second line.
std::string line_of(int i, int n) {
  if (n == 0) return "File number " + std::to_string(i) + " of the board, a first line";
  // A multiple of 100 is also a multiple of kAreas, so the matching files, 1000 on the full board,
  // all fall in area_key(0).
  if (n == 1) return i % 100 == 0 ? "for your Modem and terminal" : "a second line of text, ordinary";
  return "and a third line to end it";
}

void make_board(const std::string& root, int files) {
  stdfs::remove_all(root);
  const std::string dir = root + "/KAVO";
  stdfs::create_directories(dir);
  db::QCONFIG cfg;
  cfg.DIRREC.BBSDIR = "D:\\BBS";
  cfg.DIRREC.UPLOADDIR = "D:\\UPLOAD";
  cfg.set_version(db::QCONFIG::kCurrentVersion);
  db::create_database(dir, cfg, db::ExistingFiles::replace);
  db::RecordFiles rf;
  rf.open(dir);
  for (int a = 0; a < kAreas; ++a) {
    db::add_record(rf.areas, db::AREADATATYPE{area_key(a), 10, "D:\\AREAS\\" + area_key(a), "Area", 1});
  }
  for (int i = 0; i < files; ++i) {
    db::FILEDATATYPE f;
    f.FILENAM = name_of(i);
    f.SIZE = std::to_string(1000 + i % 90000);
    f.AREAKEY[0] = area_key(i % kAreas);
    f.DATEKEY = static_cast<std::uint16_t>(kFirstDate + i % kDays);
    // FILELEN, read before anything is added, serves as the number the next record will get. With
    // first = 7 the three lines become records 7, 8 and 9, linked to 8, 9 and -1 for the end. Each
    // also carries n, the number of the file record, which is added only after them.
    const std::int32_t first = static_cast<std::int32_t>(storage::FILELEN(rf.descs));
    f.DESCRECNUM = first;
    const std::int32_t n = static_cast<std::int32_t>(storage::FILELEN(rf.files));
    for (int l = 0; l < kLines; ++l) {
      db::add_record(rf.descs, db::DESCDATATYPE{line_of(i, l), l + 1 < kLines ? first + l + 1 : -1, n});
    }
    db::add_record(rf.files, f);
  }
  rf.close();
  testing_support::run_program(KEYBUILD_EXE, dir);
  // Written last: main makes the board again when this marker is absent, so a board whose making
  // was broken off is not measured.
  testing_support::write_file(dir + "/.complete", "");
}

class Counter final : public doors::SearchOutput {
 public:
  void write(int, std::string_view) override {}
  void new_line() override { ++lines; }
  bool ASKUSER() override { return false; }
  bool ASKPRESS() override { return false; }
  bool stopping() const override { return false; }
  bool wait_for_writer(bool) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
  }
  long lines = 0;
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double keybuild_seconds(const std::string& dir) {
  const auto t0 = Clock::now();
  testing_support::run_program(KEYBUILD_EXE, dir);
  return seconds_since(t0);
}

std::vector<double> name_searches(doors::Searches& s, const std::function<bool()>& go_on) {
  std::vector<double> times;
  do {
    const auto t0 = Clock::now();
    s.FINDFILE("F00");
    times.push_back(seconds_since(t0));
  } while (go_on());
  return times;
}

void beside_keybuild(doors::Searches& s, const std::string& dir, int rounds) {
  std::vector<double> alone;
  for (int i = 0; i < rounds; ++i) alone.push_back(keybuild_seconds(dir));
  int quiet_left = rounds * 10;
  const std::vector<double> quiet = name_searches(s, [&] { return --quiet_left > 0; });
  std::vector<double> beside_readers;
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int i = 0; i < rounds; ++i) beside_readers.push_back(keybuild_seconds(dir));
    done = true;
  });
  const std::vector<double> beside = name_searches(s, [&] { return !done; });
  writer.join();
  std::printf("name search F00 quiet: median %.4f s, worst %.4f s (%zu runs); beside KeyBuild: median %.4f s, "
              "worst %.4f s (%zu runs)\n",
              median(quiet), *std::max_element(quiet.begin(), quiet.end()), quiet.size(), median(beside),
              *std::max_element(beside.begin(), beside.end()), beside.size());
  std::printf("KeyBuild alone: median %.3f s; beside the searches: median %.3f s; ratio %.2f\n", median(alone),
              median(beside_readers), median(beside_readers) / median(alone));
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::string(argv[1]) == "--quick";
  const int files = quick ? 10000 : 100000;
  const std::string root = std::string(BENCH_CACHE_DIR) + "/search-" + std::to_string(files);
  if (!stdfs::exists(root + "/KAVO/.complete")) {
    std::printf("making the board of %d files in %s (once)\n", files, root.c_str());
    make_board(root, files);
  }
  const std::string dir = root + "/KAVO";
  db::RecordFiles rf;
  rf.access = storage::Access::read_only;
  rf.open(dir);
  db::AreaTable areas;
  db::LOADDIRLIST(areas, rf.areas, dir, db::AreaLoad::doors(10));
  Counter out;
  doors::Searches s(out, rf, areas, dir);

  auto t0 = Clock::now();
  s.WORDSEARCH("modem");
  const double word_s = seconds_since(t0);
  const long word_lines = out.lines;
  long hits = 0;
  const double like_s = bench::sqlite_like_seconds(
      files * kLines, [](int i) { return i / kLines; }, [](int i) { return line_of(i / kLines, i % kLines); }, "MODEM",
      hits);
  std::printf("keyword search, %d description records: %.3f s to the last of %ld lines listed; "
              "SQLite LIKE scan of the same texts: %.3f s (%ld rows); ratio %.2f\n",
              files * kLines, word_s, word_lines, like_s, hits, word_s / like_s);

  out.lines = 0;
  t0 = Clock::now();
  s.FINDFILE("F00");
  std::printf("name search F00 over %d areas: %.4f s, %ld lines listed\n", kAreas, seconds_since(t0), out.lines);

  out.lines = 0;
  t0 = Clock::now();
  s.NEWFILES(static_cast<std::uint16_t>(kFirstDate + kDays - 365));
  std::printf("new files of the last year: %.3f s, %ld lines listed\n", seconds_since(t0), out.lines);
  beside_keybuild(s, dir, quick ? 5 : 10);
  rf.close();
  return 0;
}
