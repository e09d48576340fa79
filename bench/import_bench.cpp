// The FILES.BBS import of one area (a list naming every file, every file on
// disk) beside SQLite inserting the same file rows and description rows
// with the same three indexes (names of the area, names not backed up,
// dates) in one transaction with synchronous=FULL; the import's growth from
// 5,000 to 50,000 files; and LOADNEWUPLOADS of 500 uploads against a
// 2,000-line UpLoads.Log, which it re-reads for every upload.
//
//   import_bench [--quick]

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/bench_support.h"
#include "bbslists/import_files_bbs.h"
#include "bbslists/new_uploads.h"
#include "database/area_table.h"
#include "database/group_commit.h"
#include "platform/clock/clock_object.h"
#include "tests/support/board.h"

namespace {

using bench::Clock;
using bench::name_of;
using bench::seconds_since;
using testing_support::Board;

std::string description_of(int i) {
  return "A file of the board, number " + std::to_string(i) + ", with a description of two lines so that "
         "every file has a second description record";
}

// Runs a routine of bbslists on the board's database as a program would.
template <class Body>
double timed(Board& b, Body body) {
  b.reopen();
  database::AreaTable areas;
  database::LOADDIRLIST(areas, b.db().areas, b.dir());
  platform::HostClock clock;
  database::GroupCommit commit(clock);
  bbslists::Session s{b.dir(), b.config(), b.db(), areas, commit};
  auto t0 = Clock::now();
  body(s);
  double t = seconds_since(t0);
  b.close();
  return t;
}

double import_seconds(int n) {
  Board b;
  b.add_area("A");
  b.close();
  std::string list;
  for (int i = 0; i < n; ++i) {
    b.put_disk_file(b.area_dir("A"), name_of(i), 10);
    std::string name = name_of(i);
    list += name + std::string(13 - name.size(), ' ') + description_of(i) + "\r\n";
  }
  testing_support::write_file(b.area_dir("A") + "/FILES.BBS", list);
  return timed(b, [](bbslists::Session& s) { bbslists::IMPORTFILESBBS(s, "*"); });
}

void check(int rc) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE) {
    std::fprintf(stderr, "sqlite error %d\n", rc);
    std::exit(1);
  }
}

double sqlite_seconds(int n) {
  const std::string path = std::filesystem::temp_directory_path() / "kavo-import-bench.sqlite";
  std::filesystem::remove(path);
  sqlite3* db = nullptr;
  check(sqlite3_open(path.c_str(), &db));
  auto exec = [&](const char* sql) { check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr)); };
  exec("PRAGMA synchronous=FULL");
  exec("CREATE TABLE files(rec INTEGER PRIMARY KEY, name TEXT, area TEXT, size TEXT, date TEXT, desc INTEGER)");
  exec("CREATE TABLE descs(rec INTEGER PRIMARY KEY, line TEXT, next INTEGER, file INTEGER)");
  exec("CREATE INDEX by_area ON files(area, name)");
  exec("CREATE INDEX not_backed ON files(name)");
  exec("CREATE INDEX by_date ON files(date, rec)");
  auto t0 = Clock::now();
  exec("BEGIN");
  sqlite3_stmt *file = nullptr, *desc = nullptr;
  check(sqlite3_prepare_v2(db, "INSERT INTO files VALUES(?,?,'A','10',?,?)", -1, &file, nullptr));
  check(sqlite3_prepare_v2(db, "INSERT INTO descs VALUES(?,?,?,?)", -1, &desc, nullptr));
  for (int i = 1; i <= n; ++i) {
    const std::string text = description_of(i), name = name_of(i);
    for (int part = 0; part < 2; ++part) {
      sqlite3_bind_int(desc, 1, 2 * i + part);
      std::string piece = text.substr(static_cast<std::size_t>(part) * 45, 50);
      sqlite3_bind_text(desc, 2, piece.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(desc, 3, part == 0 ? 2 * i + 1 : -1);
      sqlite3_bind_int(desc, 4, i);
      check(sqlite3_step(desc));
      sqlite3_reset(desc);
    }
    sqlite3_bind_int(file, 1, i);
    sqlite3_bind_text(file, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(file, 3, std::to_string(30000 + i % 5000).c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(file, 4, 2 * i);
    check(sqlite3_step(file));
    sqlite3_reset(file);
  }
  exec("COMMIT");
  double t = seconds_since(t0);
  sqlite3_finalize(file);
  sqlite3_finalize(desc);
  sqlite3_close(db);
  std::filesystem::remove(path);
  return t;
}

double uploads_seconds(int uploads, int log_lines) {
  Board b;
  b.close();
  std::string log;
  for (int i = 0; i < log_lines; ++i) {
    log += "> 12-20-26 10:" + std::to_string(i % 60) + " UL " + name_of(i) + " - Caller Number " +
           std::to_string(i) + "\r\n";
  }
  testing_support::write_file(b.bbs_dir() + "/UpLoads.Log", log);
  // The uploads are the last ones the log names: each look-up reads most of it.
  for (int i = 0; i < uploads; ++i) b.put_disk_file(b.upload_dir(), name_of(log_lines - 1 - i), 10);
  return timed(b, [](bbslists::Session& s) { bbslists::LOADNEWUPLOADS(s); });
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::string(argv[1]) == "--quick";
  const int small = quick ? 1000 : 5000, large = quick ? 10000 : 50000;
  // The best of three runs each: this machine's timings vary by tens of percent.
  double ours = 1e9, theirs = 1e9;
  for (int run = 0; run < 3; ++run) {
    ours = std::min(ours, import_seconds(small));
    theirs = std::min(theirs, sqlite_seconds(small));
  }
  std::printf("import of %d files: %.3f s; SQLite (synchronous=FULL, one transaction): %.3f s; ratio %.2f\n", small,
              ours, theirs, ours / theirs);
  const double big = import_seconds(large);
  const double n0 = small, n1 = large;
  std::printf("import of %d files: %.3f s, %.1fx the time of %d (n log n predicts %.1fx)\n", large, big, big / ours,
              small, (n1 * std::log(n1)) / (n0 * std::log(n0)));
  const int uploads = quick ? 100 : 500, lines = quick ? 400 : 2000;
  std::printf("LOADNEWUPLOADS of %d uploads against a %d-line UpLoads.Log: %.3f s\n", uploads, lines,
              uploads_seconds(uploads, lines));
  return 0;
}
