#pragma once
// The reference the description searches are measured against: the same
// lines in an SQLite table, scanned with LIKE.

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "bench/bench_support.h"

namespace bench {

// `lines` lines, line i of file `file_of(i)` being `text_of(i)`, scanned
// for `word` (best of `rounds`); the rows found go to `hits`.
inline double sqlite_like_seconds(int lines, const std::function<int(int)>& file_of,
                                  const std::function<std::string(int)>& text_of, const std::string& word, long& hits,
                                  int rounds = 1) {
  const std::string path = std::filesystem::temp_directory_path() / "kavo-like-bench.sqlite";
  std::filesystem::remove(path);
  sqlite3* sq = nullptr;
  sqlite3_open(path.c_str(), &sq);
  sqlite3_exec(sq, "CREATE TABLE descs(file INTEGER, line TEXT); BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(sq, "INSERT INTO descs VALUES(?, ?)", -1, &ins, nullptr);
  for (int i = 0; i < lines; ++i) {
    sqlite3_bind_int(ins, 1, file_of(i));
    sqlite3_bind_text(ins, 2, text_of(i).c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(ins);
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  sqlite3_exec(sq, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_stmt* q = nullptr;
  const std::string query = "SELECT file, line FROM descs WHERE line LIKE '%" + word + "%'";
  sqlite3_prepare_v2(sq, query.c_str(), -1, &q, nullptr);
  double best = 1e9;
  for (int round = 0; round < rounds; ++round) {
    const auto t0 = Clock::now();
    hits = 0;
    while (sqlite3_step(q) == SQLITE_ROW) ++hits;
    sqlite3_reset(q);
    best = std::min(best, seconds_since(t0));
  }
  sqlite3_finalize(q);
  sqlite3_close(sq);
  std::filesystem::remove(path);
  return best;
}

}  // namespace bench
