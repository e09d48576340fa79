// Pages held in memory for a long routine: each page of the indexes it
// fills is read at most once and written once, at close, and the files
// are byte for byte those of the ten-buffer cache.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "storage/index_file.h"
#include "storage/io_counters.h"
#include "storage/kit_constants.h"
#include "storage/page_cache.h"
#include "storage/result.h"
#include "tests/support/storage_support.h"
#include "tests/support/temp_dir.h"

namespace storage {
namespace {

using testing_support::read_file;
using testing_support::TempDir;

std::vector<int> shuffled(int n) {
  std::vector<int> v;
  for (int i = 0; i < n; ++i) v.push_back(i);
  std::shuffle(v.begin(), v.end(), std::mt19937(7));
  return v;
}

// Three indexes filled in turn, key by key, as an import fills them; a few
// keys deleted again so that pages are freed and merged too.
void fill(const std::string& dir, int keys) {
  INDEXFILE ix[3];
  for (int n = 0; n < 3; ++n) MAKEINDEX(ix[n], dir + "/I" + std::to_string(n) + ".IDX", 8, n == 2);
  for (int i : shuffled(keys)) {
    for (int n = 0; n < 3; ++n) {
      std::string key = std::to_string(n == 2 ? i % 97 : i);
      ADDKEY(ix[n], i + 1, key);
    }
  }
  for (int i = 0; i < keys; i += 3) {
    std::string key = std::to_string(i);
    std::int32_t ref = 0;
    DELETEKEY(ix[0], ref, key);
  }
  for (auto& i : ix) CLOSEINDEX(i);
}

TEST(PageHold, HeldPagesAreReadNeverAndWrittenOnceWithTheSameFiles) {
  TempDir plain, held;
  fill(plain.path(), 3000);
  const IoCounters before = io_counters();
  {
    page_cache::HoldPages hold;
    fill(held.path(), 3000);
    EXPECT_GT(page_cache::buffer_count(), static_cast<std::size_t>(PAGESTACKSIZE));
  }
  EXPECT_EQ(io_counters().page_reads, before.page_reads);
  std::uint64_t pages = 0;
  for (int n = 0; n < 3; ++n) {
    const std::string name = "/I" + std::to_string(n) + ".IDX";
    const std::string bytes = read_file(held.path() + name);
    EXPECT_EQ(bytes, read_file(plain.path() + name)) << name;
    pages += bytes.size() / index_record_length(8) - 1;
  }
  // Freed pages are on the free chain, not written as pages: at most one write each.
  EXPECT_LE(io_counters().page_writes - before.page_writes, pages);
  EXPECT_EQ(page_cache::buffer_count(), static_cast<std::size_t>(PAGESTACKSIZE));  // memory given back
}

TEST(PageHold, AnInnerHoldLeavesTheOuterOneGrowing) {
  TempDir dir;
  page_cache::HoldPages outer;
  { page_cache::HoldPages inner; }
  INDEXFILE ix;
  MAKEINDEX(ix, dir / "A.IDX", 8, NODUPLICATES);
  for (int i : shuffled(2000)) {
    std::string key = std::to_string(i);
    ADDKEY(ix, i + 1, key);
  }
  const IoCounters before = io_counters();
  for (int i = 0; i < 2000; ++i) {
    std::string key = std::to_string(i);
    std::int32_t ref = 0;
    FINDKEY(ix, ref, key);
    EXPECT_EQ(ref, i + 1);
  }
  EXPECT_EQ(io_counters().page_reads, before.page_reads);
  CLOSEINDEX(ix);
  auto r = testing_support::check_index_file(dir / "A.IDX", 8, NODUPLICATES);
  EXPECT_TRUE(r.errors.empty());
  EXPECT_EQ(r.items.size(), 2000u);
}

}  // namespace
}  // namespace storage
