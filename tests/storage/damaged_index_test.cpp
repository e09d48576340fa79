// Index files damaged at random: every operation either works or ends in the
// fatal report; none reads or writes outside its buffers (the sanitizer
// build watches) or runs for ever.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "storage/index_file.h"
#include "storage/kit_constants.h"
#include "storage/result.h"
#include "tests/support/storage_support.h"
#include "tests/support/temp_dir.h"

namespace storage {
namespace {

using testing_support::CatchFatal;
using testing_support::FatalThrown;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

constexpr int kKeys = 3000;
constexpr int kKeyLength = 6;

std::string key_of(std::mt19937& rng) {
  std::string k;
  for (int i = 0; i < kKeyLength; ++i) k.push_back(static_cast<char>('A' + rng() % 26));
  return k;
}

// Runs a walk and a few changes on the damaged copy; false when the fatal report came.
bool exercise(const std::string& path, std::mt19937& rng) {
  CatchFatal catching;
  try {
    INDEXFILE ix;
    OPENINDEX(ix, path, kKeyLength, NODUPLICATES);
    if (!OK) return true;
    std::int32_t r = 0;
    std::string k;
    // A damaged tree may lead a walk through a page twice; stop long before "for ever".
    for (int steps = 0; steps < 10 * kKeys; ++steps) {
      NEXTKEY(ix, r, k);
      if (!OK) break;
    }
    for (int i = 0; i < 30; ++i) {
      std::string key = key_of(rng);
      switch (i % 4) {
        case 0: ADDKEY(ix, i + 1, key); break;
        case 1: DELETEKEY(ix, r, key); break;
        case 2: FINDKEY(ix, r, key); break;
        default: SEARCHKEY(ix, r, key); break;
      }
    }
    CLOSEINDEX(ix);
    return true;
  } catch (const FatalThrown&) {
    return false;
  }
}

TEST(DamagedIndex, OperationsOnRandomlyDamagedFilesStaySafe) {
  TempDir dir;
  std::mt19937 rng(2026);
  {
    INDEXFILE ix;
    MAKEINDEX(ix, dir / "GOOD.IDX", kKeyLength, NODUPLICATES);
    for (int i = 1; i <= kKeys; ++i) {
      std::string k = key_of(rng);
      ADDKEY(ix, i, k);
    }
    CLOSEINDEX(ix);
  }
  const std::string good = read_file(dir / "GOOD.IDX");
  int fatal = 0;
  for (int round = 0; round < 300; ++round) {
    std::string bad = good;
    int flips = 1 + static_cast<int>(rng() % 8);
    for (int f = 0; f < flips; ++f) {
      // Mostly the bytes that steer: item counts, page references, the root.
      std::size_t at = rng() % bad.size();
      const std::size_t R = static_cast<std::size_t>(index_record_length(kKeyLength));
      if (round % 3 == 0) at = (rng() % (bad.size() / R)) * R + rng() % 5;
      if (round % 10 == 0) at = 8 + rng() % 4;
      bad[at] = static_cast<char>(rng());
    }
    write_file(dir / "BAD.IDX", bad);
    if (!exercise(dir / "BAD.IDX", rng)) ++fatal;
  }
  // The damage is found often enough that the fatal paths are exercised too.
  EXPECT_GT(fatal, 20);
}

}  // namespace
}  // namespace storage
