// KAVOBAT on a board of 100,000 files in 50 areas (made once and kept in
// build/bench-cache): -F -L 32000 -D X -R, its wall time and the bytes of
// lists written per second, beside cp copying the same list files; and -O
// counting a 100,000-line DnLoads.Log beside SQLite updating 100,000 rows by
// an indexed name in one transaction.
//
//   kavobat_bench [--quick]     (--quick: 10,000 files, 10,000 log lines)

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_board.h"
#include "bench/bench_support.h"
#include "bbslists/download_count.h"
#include "database/area_table.h"
#include "database/config.h"
#include "database/config_file.h"
#include "database/group_commit.h"
#include "platform/clock/clock_object.h"
#include "database/db_files.h"
#include "database/new_database.h"
#include "database/record_files.h"
#include "database/record_io.h"
#include "database/utilpak.h"
#include "storage/data_file.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

namespace db = database;
namespace stdfs = std::filesystem;
using bench::Clock;
using bench::name_of;
using bench::area_key;
using bench::seconds_since;

using bench::kAreas;

// Adds up the sizes of the files named. file_size throws when a path is missing, so a list that
// was not written ends the run here instead of lowering the sum.
std::uintmax_t bytes_of(const std::vector<std::string>& paths) {
  std::uintmax_t n = 0;
  for (const std::string& p : paths) n += stdfs::file_size(p);
  return n;
}

// Fills a table of `rows` names in one transaction, then times a second transaction that raises
// each row's count through the index. The clock covers BEGIN to COMMIT of the updates only, not
// the filling.
double sqlite_update_seconds(int rows) {
  const std::string path = stdfs::temp_directory_path() / "kavo-count-bench.sqlite";
  // A database left by an interrupted run would make CREATE TABLE fail and its old rows stay in
  // the table.
  stdfs::remove(path);
  sqlite3* sq = nullptr;
  sqlite3_open(path.c_str(), &sq);
  sqlite3_exec(sq, "CREATE TABLE files(name TEXT, downloads INTEGER); CREATE INDEX by_name ON files(name); BEGIN",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(sq, "INSERT INTO files VALUES(?, 0)", -1, &ins, nullptr);
  for (int i = 0; i < rows; ++i) {
    // name_of returns a temporary that is gone before sqlite3_step runs, so SQLITE_TRANSIENT has
    // SQLite take its own copy.
    sqlite3_bind_text(ins, 1, name_of(i).c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(ins);
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  sqlite3_exec(sq, "COMMIT", nullptr, nullptr, nullptr);
  auto t0 = Clock::now();
  sqlite3_exec(sq, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* up = nullptr;
  sqlite3_prepare_v2(sq, "UPDATE files SET downloads = downloads + 1 WHERE name = ?", -1, &up, nullptr);
  for (int i = 0; i < rows; ++i) {
    // 7919 is prime and divides neither 10,000 nor 100,000, so every row number comes up exactly
    // once, in scattered order: with 10,000 rows, i = 1 gives 7919 and i = 2 gives 15838 % 10000 =
    // 5838. The product fits an int up to about 271,000 rows.
    sqlite3_bind_text(up, 1, name_of((i * 7919) % rows).c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(up);
    sqlite3_reset(up);
  }
  sqlite3_finalize(up);
  sqlite3_exec(sq, "COMMIT", nullptr, nullptr, nullptr);
  double t = seconds_since(t0);
  sqlite3_close(sq);
  stdfs::remove(path);
  return t;
}

// COUNTDNLOADS alone, in this process, on the board's database.
double count_seconds(const std::string& root) {
  const std::string dir = root + "/KAVO";
  // The count runs in this process, so the variable that the KAVOBAT run gets through its own
  // environment map has to be set here.
  setenv("KAVO_DRIVE_D", root.c_str(), 1);
  db::QCONFIG cfg;
  db::read_config(db::db_path(dir, db::kConfigFile), cfg);
  db::RecordFiles rf;
  rf.open(dir);
  db::AreaTable areas;
  db::LOADDIRLIST(areas, rf.areas, dir);
  platform::HostClock clock;
  db::GroupCommit commit(clock);
  bbslists::Session s{dir, cfg, rf, areas, commit};
  // The "Put" lines go to /dev/null while it counts.
  std::fflush(stdout);
  // Keeps the real standard output for the way back. The flush comes before the switch, or text
  // still buffered from earlier printf calls would go to /dev/null too.
  const int saved = dup(1);
  const int null = open("/dev/null", O_WRONLY);
  dup2(null, 1);
  auto t0 = Clock::now();
  bbslists::COUNTDNLOADS(s);
  // Flushed while descriptor 1 is still /dev/null. Otherwise the lines left in the buffer would
  // come out on the real output after the switch back. The flush counts in the time.
  std::fflush(stdout);
  const double t = seconds_since(t0);
  dup2(saved, 1);
  close(null);
  close(saved);
  rf.close();
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::string(argv[1]) == "--quick";
  const int files = quick ? 10000 : 100000;
  // The number of files is in the name, so the quick board and the full one are cached side by
  // side.
  const std::string root = std::string(BENCH_CACHE_DIR) + "/kavobat-" + std::to_string(files);
  if (!stdfs::exists(root + "/KAVO/.complete")) {
    std::printf("making the board of %d files in %s (once)\n", files, root.c_str());
    bench::make_board(root, files, KEYBUILD_EXE);
  }
  const std::string dir = root + "/KAVO";
  const std::map<std::string, std::string> env = {{"KAVO_DRIVE_D", root}};
  auto t0 = Clock::now();
  auto run = testing_support::run_program(KAVOBAT_EXE, dir, env, {"-F", "-L", "32000", "-D", "X", "-R"});
  const double lists_s = seconds_since(t0);
  if (run.exit_code != 0) std::fprintf(stderr, "KAVOBAT failed: %s\n", run.err.c_str());
  std::vector<std::string> written;
  // Two lists for each area and three for the whole board: 103 files with 50 areas. The X in the
  // names is the argument of -D.
  for (int a = 0; a < kAreas; ++a) {
    written.push_back(root + "/AREAS/" + area_key(a) + "/Files.BBS");
    written.push_back(dir + "/Lists/X" + area_key(a) + ".DIR");
  }
  for (const char* f : {"/Lists/AllFiles.Lst", "/Lists/XRFiles.ASC", "/Lists/XRFiles.ANS"}) written.push_back(dir + f);
  const std::uintmax_t bytes = bytes_of(written);
  testing_support::TempDir copy;
  // The Files.BBS of every area lands in the same directory. With numbered backups cp renames the
  // earlier copy; without them GNU cp refuses to overwrite a file it has just made.
  std::string cp = "cp --backup=numbered";
  for (const std::string& p : written) cp += " '" + p + "'";
  cp += " '" + copy.path() + "/'";
  t0 = Clock::now();
  if (std::system(cp.c_str()) != 0) std::fprintf(stderr, "cp failed\n");
  const double cp_s = seconds_since(t0);
  std::printf("KAVOBAT -F -L 32000 -D X -R, %d files: %.3f s, %.1f MB of lists (%.1f MB/s); cp of the same lists: "
              "%.3f s; ratio %.1f\n",
              files, lists_s, bytes / 1e6, bytes / 1e6 / lists_s, cp_s, lists_s / cp_s);

  // -O: a log of one download line per file, counted from the first line.
  std::string log;
  for (int i = 0; i < files; ++i) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "12-20-26 %05d", i);
    // The same scattered order as the SQLite updates, so both sides count each file number once.
    log += std::string(stamp) + "  D:\\AREAS\\" + area_key(i % kAreas) + "\\" + name_of((i * 7919) % files) +
           " - Caller " + std::to_string(i) + "\r\n";
  }
  testing_support::write_file(root + "/BBS/DnLoads.Log", log);
  // The board is kept between runs, so this file may remain from an earlier count; remove does
  // nothing if there is none.
  stdfs::remove(dir + "/LastDn.Log");
  const double count_s = count_seconds(root);
  const double sqlite_s = sqlite_update_seconds(files);
  std::printf("COUNTDNLOADS (KAVOBAT -O's count) of %d log lines: %.3f s; SQLite updating %d rows by name: "
              "%.3f s; ratio %.1f\n",
              files, count_s, files, sqlite_s, count_s / sqlite_s);
  return 0;
}
