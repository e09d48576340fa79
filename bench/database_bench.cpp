// Micro-benchmarks of the database core's hot helpers: record encoding and
// decoding (into a caller's buffer, no allocation), packed dates, and
// loading the area table of 201 areas (one walk of the area index).

#include <benchmark/benchmark.h>

#include <array>

#include "database/area_table.h"
#include "database/dateunit.h"
#include "database/records.h"
#include "tests/support/board.h"

namespace {

namespace db = database;

// One filled-in record for both the encoding and the decoding benchmark, so that their times can
// be set side by side.
db::FILEDATATYPE sample() {
  db::FILEDATATYPE f;
  f.FILENAM = "SWAG9406.ZIP";
  f.SIZE = "1234567";
  f.AREAKEY = {"F", "X", "", "", "", ""};
  f.DATEKEY = 34133;
  f.DESCRECNUM = 4711;
  f.UPLOADEDBY = "Jane Caller of the Demo Board";
  return f;
}

// The record and buffer are made outside the loop, so an iteration is one encoding and nothing
// else. DoNotOptimize makes the compiler treat the buffer as used; without it the work could be
// dropped.
void BM_EncodeFileRecord(benchmark::State& state) {
  db::FILEDATATYPE f = sample();
  std::array<std::uint8_t, db::FILEDATATYPE::kRecordLength> buf;
  for (auto _ : state) {
    db::encode(f, buf.data());
    benchmark::DoNotOptimize(buf);
  }
}
BENCHMARK(BM_EncodeFileRecord);

void BM_DecodeFileRecord(benchmark::State& state) {
  std::array<std::uint8_t, db::FILEDATATYPE::kRecordLength> buf;
  // Encoded once before the loop, so the decoder gets valid bytes and only decoding is timed.
  db::encode(sample(), buf.data());
  db::FILEDATATYPE f;
  for (auto _ : state) {
    db::decode(buf.data(), f);  // the strings' storage is reused
    benchmark::DoNotOptimize(f);
  }
}
BENCHMARK(BM_DecodeFileRecord);

void BM_PackAndUnpackDate(benchmark::State& state) {
  std::uint16_t n = 0;
  for (auto _ : state) {
    std::uint16_t y, m, d;
    db::UNPACKDATE(n, y, m, d);
    benchmark::DoNotOptimize(db::PACKEDDATE(y, m, d));
    // The sum is formed as an int, so it cannot wrap at 65,536 before the remainder is taken. As
    // 7919 is prime and does not divide 65,014, n passes through every value from 0 to 65,013
    // before it repeats.
    n = static_cast<std::uint16_t>((n + 7919) % 65014);
  }
}
BENCHMARK(BM_PackAndUnpackDate);

void BM_LoadDirList201Areas(benchmark::State& state) {
  testing_support::Board board;
  const char* digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  for (int i = 0; i < 201; ++i) {
    // Two base-36 digits make a distinct key for each area: 0 gives "00", 36 gives "10" and 200
    // gives "5K". Every tenth area is a cross-reference, 21 of the 201.
    std::string key{digits[i / 36], digits[i % 36]};
    if (i % 10 == 0) board.add_xref_area(key);
    else board.add_area(key);
  }
  for (auto _ : state) {
    // A fresh table for each iteration keeps one load from building on the last; its construction
    // is part of the time.
    db::AreaTable t;
    db::LOADDIRLIST(t, board.db().areas, board.dir());
    benchmark::DoNotOptimize(t.ALLAREACOUNT);
  }
}
BENCHMARK(BM_LoadDirList201Areas)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
