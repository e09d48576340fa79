// The page cache: ten buffers shared by all indexes, least recently used
// replaced first, modified pages written only at eviction and close.

#include <gtest/gtest.h>

#include <string>

#include "storage/index_file.h"
#include "storage/io_counters.h"
#include "storage/kit_constants.h"
#include "storage/result.h"
#include "tests/support/storage_support.h"
#include "tests/support/temp_dir.h"

namespace storage {
namespace {

using testing_support::check_index_file;
using testing_support::TempDir;

std::string k(int i) {
  char b[16];
  std::snprintf(b, sizeof b, "%05d", i);
  return b;
}

void add(INDEXFILE& ix, int i) {
  std::string key = k(i);
  ADDKEY(ix, i, key);
}

TEST(PageCache, ModifiedPagesWaitForCloseOrEviction) {
  TempDir dir;
  INDEXFILE ix;
  MAKEINDEX(ix, dir / "A.IDX", 5, NODUPLICATES);
  IoCounters before = io_counters();
  for (int i = 1; i <= 50; ++i) add(ix, i);
  EXPECT_EQ(io_counters().page_writes, before.page_writes);  // one page, in memory
  EXPECT_EQ(io_counters().page_reads, before.page_reads);
  CLOSEINDEX(ix);
  EXPECT_EQ(io_counters().page_writes, before.page_writes + 1);
}

TEST(PageCache, TenBuffersAreSharedAndTheLeastRecentlyUsedGoes) {
  TempDir dir;
  // Eleven one-page indexes: touching all of them in turn evicts the first.
  INDEXFILE ix[11];
  for (int n = 0; n < 11; ++n) {
    MAKEINDEX(ix[n], dir / ("I" + std::to_string(n) + ".IDX"), 5, NODUPLICATES);
    add(ix[n], n);
  }
  IoCounters mid = io_counters();
  std::int32_t ref = 0;
  std::string key = k(0);
  FINDKEY(ix[0], ref, key);  // evicted: read back
  EXPECT_TRUE(OK);
  EXPECT_EQ(io_counters().page_reads, mid.page_reads + 1);
  EXPECT_EQ(io_counters().page_writes, mid.page_writes + 1);  // index 1's page made room
  key = k(10);
  FINDKEY(ix[10], ref, key);  // still cached
  EXPECT_EQ(io_counters().page_reads, mid.page_reads + 1);
  for (auto& i : ix) CLOSEINDEX(i);
  for (int n = 0; n < 11; ++n) {
    auto r = check_index_file(dir / ("I" + std::to_string(n) + ".IDX"), 5, NODUPLICATES);
    EXPECT_TRUE(r.errors.empty());
    ASSERT_EQ(r.items.size(), 1u);
    EXPECT_EQ(r.items[0].key, k(n));
  }
}

TEST(PageCache, ClosingOneIndexLeavesTheOthersBuffersAlone) {
  TempDir dir;
  INDEXFILE a, b;
  MAKEINDEX(a, dir / "A.IDX", 5, NODUPLICATES);
  MAKEINDEX(b, dir / "B.IDX", 5, NODUPLICATES);
  add(a, 1);
  add(b, 2);
  IoCounters before = io_counters();
  CLOSEINDEX(a);
  EXPECT_EQ(io_counters().page_writes, before.page_writes + 1);
  // B's root was never written: the file holds only the header until B closes.
  EXPECT_EQ(testing_support::read_file(dir / "B.IDX").size(), 1069u);
  CLOSEINDEX(b);
  EXPECT_EQ(testing_support::read_file(dir / "B.IDX").size(), 2u * 1069u);
}

TEST(PageCache, AFreedPageIsNeverWritten) {
  TempDir dir;
  INDEXFILE ix;
  MAKEINDEX(ix, dir / "F.IDX", 5, NODUPLICATES);
  for (int i = 1; i <= 77; ++i) add(ix, i);  // three pages, all in memory
  std::int32_t ref = 0;
  std::string key = k(1);
  DELETEKEY(ix, ref, key);  // merge frees pages 2 and 3
  IoCounters before = io_counters();
  CLOSEINDEX(ix);
  EXPECT_EQ(io_counters().page_writes, before.page_writes + 1);  // only the surviving page 1
  auto r = check_index_file(dir / "F.IDX", 5, NODUPLICATES);
  EXPECT_TRUE(r.errors.empty()) << ::testing::PrintToString(r.errors);
  EXPECT_EQ(r.items.size(), 76u);
}

}  // namespace
}  // namespace storage
