// KeyBuild on boards of 10,000 and 100,000 file records over 50 areas
// (records only, no files on disk), beside SQLite building the equivalent
// three indexes (names per area, names of files not backed up, dates with
// record numbers) by inserting the same rows into a table that has those
// indexes, in one transaction, through the sqlite3 shell.
//
//   keybuild_bench [--quick]

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include "tests/support/board.h"
#include "tests/support/run_program.h"

namespace {

using Clock = std::chrono::steady_clock;
using testing_support::Board;
using testing_support::FileSpec;

constexpr int kAreas = 50;

std::string area_key(int a) {
  const char* digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  return std::string{digits[a / 36], digits[a % 36]};
}

struct Row {
  std::string name, area;
  int date;
  bool not_backed;
};

// File i: a unique 8.3 name, a random area, a date over fifteen years, and
// seven files in ten not backed up.
std::vector<Row> rows_for(int n) {
  std::mt19937 rng(static_cast<unsigned>(n));
  std::vector<Row> rows;
  for (int i = 0; i < n; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%07X.ZIP", static_cast<unsigned>(i) * 2654435761u % 0xFFFFFFFu);
    rows.push_back({name, area_key(static_cast<int>(rng() % kAreas)), static_cast<int>(rng() % (15 * 365)),
                    rng() % 10 < 7});
  }
  return rows;
}

void build_board(Board& b, const std::vector<Row>& rows) {
  for (int a = 0; a < kAreas; ++a) b.add_area(area_key(a), 10, static_cast<std::uint8_t>(1 + a % 5));
  for (const Row& r : rows) {
    int y = 1985 + r.date / 365, d = r.date % 365;
    b.add_file({.name = r.name, .area = r.area, .year = y, .month = 1 + d / 31 % 12, .day = 1 + d % 28,
                .description = {"A file"}, .backup_disk = static_cast<std::int16_t>(r.not_backed ? -1 : -2),
                .on_disk = false, .keys = false});
  }
  b.close();
}

double keybuild_seconds(const Board& b) {
  auto t0 = Clock::now();
  auto run = testing_support::run_program(KEYBUILD_EXE, b.dir());
  double s = std::chrono::duration<double>(Clock::now() - t0).count();
  if (run.exit_code != 0) std::fprintf(stderr, "KeyBuild failed: %s\n", run.err.c_str());
  return s;
}

double sqlite_seconds(const std::string& dir, const std::vector<Row>& rows) {
  const std::string sql = dir + "/build.sql", db = dir + "/bench.sqlite";
  {
    std::ofstream out(sql);
    out << "PRAGMA synchronous=OFF;\nBEGIN;\n"
           "CREATE TABLE files(rec INTEGER PRIMARY KEY, name TEXT, area TEXT, date TEXT, not_backed INTEGER);\n"
           "CREATE INDEX by_area ON files(area, name);\n"
           "CREATE INDEX not_backed ON files(name) WHERE not_backed;\n"
           "CREATE INDEX by_date ON files(date, rec);\n";
    for (std::size_t i = 0; i < rows.size(); ++i) {
      out << "INSERT INTO files VALUES(" << i + 1 << ",'" << rows[i].name << "','" << rows[i].area << "','"
          << 30000 + rows[i].date << "'," << rows[i].not_backed << ");\n";
    }
    out << "COMMIT;\n";
  }
  std::remove(db.c_str());
  auto t0 = Clock::now();
  int rc = std::system(("sqlite3 " + db + " < " + sql).c_str());
  double s = std::chrono::duration<double>(Clock::now() - t0).count();
  if (rc != 0) std::fprintf(stderr, "sqlite3 failed\n");
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  bool quick = argc > 1 && std::string(argv[1]) == "--quick";
  std::vector<int> sizes = quick ? std::vector<int>{2000, 20000} : std::vector<int>{10000, 100000};
  std::printf("%-10s %12s %12s %8s\n", "records", "KeyBuild s", "sqlite3 s", "ratio");
  std::vector<double> ours;
  for (int n : sizes) {
    std::vector<Row> rows = rows_for(n);
    Board b;
    build_board(b, rows);
    double k = keybuild_seconds(b);
    double s = sqlite_seconds(b.dir(), rows);
    ours.push_back(k);
    std::printf("%-10d %12.3f %12.3f %8.2f\n", n, k, s, k / s);
  }
  double n0 = sizes[0], n1 = sizes[1];
  std::printf("growth of KeyBuild from %d to %d records: %.1fx (n log n predicts %.1fx)\n", sizes[0], sizes[1],
              ours[1] / ours[0], (n1 * std::log(n1)) / (n0 * std::log(n0)));
  return 0;
}
