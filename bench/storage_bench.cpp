// The index engine beside SQLite on the same workloads, with the same memory
// for pages (SQLite's cache_size=-16 is about the 16 KB of our ten buffers),
// synchronous=OFF and one transaction. Prints the time per operation of
// each, the ratio ours/SQLite, and our page reads and writes per operation.
//
//   storage_bench [--quick] [directory]

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "storage/index_file.h"
#include "storage/io_counters.h"
#include "storage/kit_constants.h"
#include "storage/result.h"

namespace {

namespace stdfs = std::filesystem;
using Clock = std::chrono::steady_clock;

// One line of the printed table. The times are nanoseconds per operation; the page figures come
// from the storage engine's own counters and so describe our side only.
struct Row {
  std::string name;
  double ours_ns = 0;
  double sqlite_ns = 0;
  double page_reads = 0;
  double page_writes = 0;
};

// Distinct 12-character keys in a scrambled order: the last eight characters
// spell a bijection of [0, 2^40) (odd multipliers and xor-shifts), the first
// four a hash of it, so keys never repeat and arrive in no useful order.
std::string key12(std::uint64_t i) {
  // Forty bits fit the eight base-36 characters without loss, as 36^8 is about 2.82e12 and 2^40
  // about 1.10e12. Distinct values of x therefore give distinct tails.
  constexpr std::uint64_t kMask = (std::uint64_t{1} << 40) - 1;
  std::uint64_t x = (i * 0x9E3779B97F4A7C15ULL) & kMask;
  x ^= x >> 17;
  x = (x * 0xBF58476D1CE4E5B9ULL) & kMask;
  x ^= x >> 21;
  // The shift leaves 24 bits, up to 16,777,215, while four characters hold only 1,679,616 values.
  // spell drops the excess high digits, which does no harm because the tail alone keeps the keys
  // apart.
  std::uint64_t head = (x * 0x94D049BB133111EBULL) >> 40;
  std::string k(12, '0');
  auto spell = [&k](std::uint64_t v, int from, int to) {
    // Digits are filled from the right, so small values keep leading zeros: 37 over places 0 to 3
    // gives 0011.
    for (int p = to; p >= from; --p) {
      int d = static_cast<int>(v % 36);
      k[static_cast<std::size_t>(p)] = static_cast<char>(d < 10 ? '0' + d : 'A' + d - 10);
      v /= 36;
    }
  };
  spell(head, 0, 3);
  spell(x, 4, 11);
  return k;
}

double seconds_of(const std::function<void()>& body) {
  auto t0 = Clock::now();
  body();
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Owns one connection to a newly made database. It is passed by reference or held by unique_ptr,
// because a copy would close the same handle a second time.
class Sqlite {
 public:
  Sqlite(const std::string& path, bool duplicates) {
    // The old database and its journal go together, so that CREATE TABLE below starts from an
    // empty file on every run.
    stdfs::remove(path);
    stdfs::remove(path + "-journal");
    check(sqlite3_open(path.c_str(), &db_));
    exec("PRAGMA cache_size=-16");
    exec("PRAGMA synchronous=OFF");
    // WITHOUT ROWID keeps the rows in the primary key's own tree, so SQLite maintains one tree, as
    // the index file does. With duplicates the reference joins the key: two rows may share k as
    // long as r differs.
    exec(duplicates ? "CREATE TABLE t(k TEXT, r INTEGER, PRIMARY KEY(k, r)) WITHOUT ROWID"
                    : "CREATE TABLE t(k TEXT PRIMARY KEY, r INTEGER) WITHOUT ROWID");
  }
  // sqlite3_close refuses while a statement is still open, so whatever prepare returns must be
  // finalized by its caller first.
  ~Sqlite() { sqlite3_close(db_); }
  void exec(const char* sql) { check(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr)); }
  sqlite3_stmt* prepare(const char* sql) {
    sqlite3_stmt* s = nullptr;
    check(sqlite3_prepare_v2(db_, sql, -1, &s, nullptr));
    return s;
  }
  // SQLITE_ROW and SQLITE_DONE are the normal results of a step, so they pass along with
  // SQLITE_OK. Any other code ends the program, and no figures are printed for a failed workload.
  static void check(int rc) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
      std::fprintf(stderr, "sqlite error %d\n", rc);
      std::exit(1);
    }
  }
  sqlite3* db() { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

void sqlite_insert(sqlite3_stmt* ins, const std::string& k, std::int64_t r) {
  // SQLITE_STATIC makes no copy, so k must stay alive until the step is done. A temporary passed
  // as the argument is enough, since it lives until this function has returned.
  sqlite3_bind_text(ins, 1, k.data(), static_cast<int>(k.size()), SQLITE_STATIC);
  sqlite3_bind_int64(ins, 2, r);
  Sqlite::check(sqlite3_step(ins));
  sqlite3_reset(ins);
}

// Key i gets the data reference i + 1, in one transaction.
void sqlite_insert_all(Sqlite& db, const std::vector<std::string>& keys) {
  db.exec("BEGIN");
  sqlite3_stmt* s = db.prepare("INSERT INTO t VALUES(?, ?)");
  for (std::size_t i = 0; i < keys.size(); ++i) sqlite_insert(s, keys[i], static_cast<std::int64_t>(i + 1));
  sqlite3_finalize(s);
  db.exec("COMMIT");
}

void ours_insert_all(const std::string& path, int key_length, bool duplicates, const std::vector<std::string>& keys) {
  storage::INDEXFILE ix;
  storage::MAKEINDEX(ix, path, key_length, duplicates);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // Each call gets its own copy, so the shared keys reach the SQLite run unchanged.
    std::string k = keys[i];
    storage::ADDKEY(ix, static_cast<std::int32_t>(i + 1), k);
  }
  // The close lies inside the timed part, as COMMIT does on the SQLite side, so writing out what
  // is still buffered is charged to the inserts.
  storage::CLOSEINDEX(ix);
}

// Takes a snapshot of the counters when it is constructed, and into stores the growth since then,
// divided by ops. Construct it right before the workload and call into right after, or other page
// traffic is counted too.
struct Counted {
  storage::IoCounters before = storage::io_counters();
  void into(Row& row, double ops) const {
    row.page_reads = static_cast<double>(storage::io_counters().page_reads - before.page_reads) / ops;
    row.page_writes = static_cast<double>(storage::io_counters().page_writes - before.page_writes) / ops;
  }
};

// Insertion, lookups and an ordered walk of n distinct 12-character keys.
void distinct_keys(const std::string& dir, std::size_t n, std::vector<Row>& rows) {
  std::vector<std::string> keys(n);
  for (std::size_t i = 0; i < n; ++i) keys[i] = key12(i);
  std::vector<std::size_t> lookup(n);
  for (std::size_t i = 0; i < n; ++i) lookup[i] = i;
  // The fixed seed gives the same order on every run, and both engines look the keys up in that
  // one order.
  std::shuffle(lookup.begin(), lookup.end(), std::mt19937(7));
  const double ops = static_cast<double>(n);
  const std::string label = std::to_string(n);

  Row ins{"insert " + label + " random 12-char keys"};
  Row find{"look up " + label + " keys, random order"};
  Row walk{"ordered walk of " + label + " keys"};

  storage::INDEXFILE ix;
  {
    Counted c;
    ins.ours_ns = seconds_of([&] {
      ours_insert_all(dir + "/BENCH.IDX", 12, storage::NODUPLICATES, keys);
    }) * 1e9 / ops;
    c.into(ins, ops);
  }
  {
    // The index is opened before the snapshot and the clock, so the cost of opening it is left out
    // of the lookups.
    storage::OPENINDEX(ix, dir + "/BENCH.IDX", 12, storage::NODUPLICATES);
    Counted c;
    std::size_t misses = 0;
    find.ours_ns = seconds_of([&] {
      std::int32_t r = 0;
      for (std::size_t i : lookup) {
        std::string k = keys[i];
        storage::FINDKEY(ix, r, k);
        // A lookup also counts as missed when it finds the wrong reference: key i was stored with
        // i + 1. storage::OK is shared by the storage calls, so it is read straight after FINDKEY.
        misses += !storage::OK || r != static_cast<std::int32_t>(i + 1);
      }
    }) * 1e9 / ops;
    c.into(find, ops);
    if (misses) std::fprintf(stderr, "ours: %zu lookups missed\n", misses);
    Counted w;
    std::size_t seen = 0;
    walk.ours_ns = seconds_of([&] {
      std::int32_t r = 0;
      std::string k;
      // The lookups leave the index at some key in the middle. CLEARKEY puts the walk back before
      // the first key; without it, seen could fall short of n.
      storage::CLEARKEY(ix);
      for (storage::NEXTKEY(ix, r, k); storage::OK; storage::NEXTKEY(ix, r, k)) ++seen;
    }) * 1e9 / ops;
    w.into(walk, ops);
    if (seen != n) std::fprintf(stderr, "ours: walk saw %zu of %zu\n", seen, n);
    storage::CLOSEINDEX(ix);
  }

  Sqlite db(dir + "/bench.sqlite", false);
  ins.sqlite_ns = seconds_of([&] { sqlite_insert_all(db, keys); }) * 1e9 / ops;
  find.sqlite_ns = seconds_of([&] {
    // One transaction around all the lookups spares SQLite taking and releasing its file lock for
    // each of them.
    db.exec("BEGIN");
    sqlite3_stmt* s = db.prepare("SELECT r FROM t WHERE k = ?");
    std::size_t misses = 0;
    for (std::size_t i : lookup) {
      sqlite3_bind_text(s, 1, keys[i].data(), 12, SQLITE_STATIC);
      // The column is read only if the step gave a row, because || stops at the first true side.
      misses += sqlite3_step(s) != SQLITE_ROW || sqlite3_column_int64(s, 0) != static_cast<std::int64_t>(i + 1);
      sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    db.exec("COMMIT");
    if (misses) std::fprintf(stderr, "sqlite: %zu lookups missed\n", misses);
  }) * 1e9 / ops;
  walk.sqlite_ns = seconds_of([&] {
    // The table is already stored in the order of k, so ORDER BY needs no sort and this is a plain
    // walk of the tree.
    sqlite3_stmt* s = db.prepare("SELECT k, r FROM t ORDER BY k");
    std::size_t seen = 0;
    while (sqlite3_step(s) == SQLITE_ROW) ++seen;
    sqlite3_finalize(s);
    if (seen != n) std::fprintf(stderr, "sqlite: walk saw %zu\n", seen);
  }) * 1e9 / ops;
  rows.push_back(ins);
  rows.push_back(find);
  rows.push_back(walk);
}

// Five-digit date keys (about 2000 distinct days), many files per day.
void date_keys(const std::string& dir, std::size_t n, std::vector<Row>& rows) {
  std::mt19937 rng(11);
  std::vector<std::string> keys(n);
  // The keys run from 34000 to 35999, so each has the five characters the index is made for. With
  // 100,000 keys a day gets about 50.
  for (auto& k : keys) k = std::to_string(34000 + rng() % 2000);
  const double ops = static_cast<double>(n);
  Row row{"insert " + std::to_string(n) + " 5-digit date keys, duplicates"};
  Counted c;
  row.ours_ns = seconds_of([&] { ours_insert_all(dir + "/DATE.IDX", 5, storage::DUPLICATES, keys); }) * 1e9 / ops;
  c.into(row, ops);
  Sqlite db(dir + "/date.sqlite", true);
  row.sqlite_ns = seconds_of([&] { sqlite_insert_all(db, keys); }) * 1e9 / ops;
  rows.push_back(row);
}

// Open an index, add one key, close it: n keys spread over 50 index files.
void rebuild_pattern(const std::string& dir, std::size_t n, std::vector<Row>& rows) {
  constexpr int kFiles = 50;
  const double ops = static_cast<double>(n);
  Row row{"open, add one key, close: " + std::to_string(n) + " keys, 50 files"};
  auto name = [&](int f, const char* ext) { return dir + "/KAVOFL" + std::to_string(f) + ext; };
  for (int f = 0; f < kFiles; ++f) {
    storage::INDEXFILE ix;
    storage::MAKEINDEX(ix, name(f, ".IDX"), 12, storage::NODUPLICATES);
    storage::CLOSEINDEX(ix);
  }
  // The snapshot comes after the empty index files are made, so only the open, add and close
  // cycles are counted.
  Counted c;
  row.ours_ns = seconds_of([&] {
    for (std::size_t i = 0; i < n; ++i) {
      storage::INDEXFILE ix;
      storage::OPENINDEX(ix, name(static_cast<int>(i % kFiles), ".IDX"), 12, storage::NODUPLICATES);
      std::string k = key12(i);
      storage::ADDKEY(ix, static_cast<std::int32_t>(i + 1), k);
      storage::CLOSEINDEX(ix);
    }
  }) * 1e9 / ops;
  c.into(row, ops);
  std::vector<std::unique_ptr<Sqlite>> dbs;
  for (int f = 0; f < kFiles; ++f) dbs.push_back(std::make_unique<Sqlite>(name(f, ".sqlite"), false));
  // Closes all the connections: the constructor was needed only to create the tables, and the
  // timed loop must open each database itself.
  dbs.clear();
  row.sqlite_ns = seconds_of([&] {
    for (std::size_t i = 0; i < n; ++i) {
      sqlite3* db = nullptr;
      // Opened by hand, since the constructor of Sqlite would delete the database with the keys
      // added so far. The two settings last only as long as a connection, so they are repeated
      // after every open.
      Sqlite::check(sqlite3_open(name(static_cast<int>(i % kFiles), ".sqlite").c_str(), &db));
      sqlite3_exec(db, "PRAGMA cache_size=-16", nullptr, nullptr, nullptr);
      sqlite3_exec(db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
      sqlite3_stmt* s = nullptr;
      Sqlite::check(sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?, ?)", -1, &s, nullptr));
      sqlite_insert(s, key12(i), static_cast<std::int64_t>(i + 1));
      sqlite3_finalize(s);
      sqlite3_close(db);
    }
  }) * 1e9 / ops;
  rows.push_back(row);
}

}  // namespace

int main(int argc, char** argv) {
  bool quick = false;
  std::string dir;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--quick") quick = true;
    else dir = a;
  }
  if (dir.empty()) dir = (stdfs::temp_directory_path() / "kavo-storage-bench").string();
  stdfs::create_directories(dir);

  std::vector<Row> rows;
  distinct_keys(dir, 100000, rows);
  if (!quick) distinct_keys(dir, 1000000, rows);
  date_keys(dir, 100000, rows);
  rebuild_pattern(dir, quick ? 20000 : 100000, rows);

  std::printf("%-52s %10s %10s %7s %9s %9s\n", "workload", "ours ns", "sqlite ns", "ratio", "pg rd/op",
              "pg wr/op");
  for (const Row& r : rows) {
    // A ratio above 1 means our engine took longer than SQLite.
    std::printf("%-52s %10.0f %10.0f %7.2f %9.3f %9.3f\n", r.name.c_str(), r.ours_ns, r.sqlite_ns,
                r.ours_ns / r.sqlite_ns, r.page_reads, r.page_writes);
  }
  stdfs::remove_all(dir);
  return 0;
}
