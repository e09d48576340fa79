// The index operations' edge cases: searches on a miss, duplicates, the
// split of a full page, and every way of repairing an underflowed one.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "storage/index_file.h"
#include "tests/support/storage_support.h"
#include "tests/support/temp_dir.h"

namespace storage {
namespace {

using testing_support::check_index_file;
using testing_support::expect_fatal;
using testing_support::IndexItem;
using testing_support::TempDir;
using testing_support::TreeReport;

std::string k(int i) {
  char b[16];
  std::snprintf(b, sizeof b, "K%03d", i);
  return b;
}

class IndexTest : public ::testing::Test {
 protected:
  void make(int key_length, bool dups) {
    key_length_ = key_length;
    dups_ = dups;
    MAKEINDEX(ix, path(), key_length, dups);
  }
  void add(const std::string& key, std::int32_t ref) {
    std::string kk = key;
    ADDKEY(ix, ref, kk);
    ASSERT_TRUE(OK) << key;
  }
  void add_range(int from, int to) {
    for (int i = from; i <= to; ++i) add(k(i), i);
  }
  bool del(const std::string& key, std::int32_t ref = 0) {
    std::string kk = key;
    DELETEKEY(ix, ref, kk);
    return OK;
  }
  // Closes, checks the whole file, and opens again.
  TreeReport check() {
    CLOSEINDEX(ix);
    TreeReport r = check_index_file(path(), key_length_, dups_);
    EXPECT_TRUE(r.errors.empty()) << ::testing::PrintToString(r.errors);
    OPENINDEX(ix, path(), key_length_, dups_);
    EXPECT_TRUE(OK);
    return r;
  }
  std::string path() const { return dir / "T.IDX"; }

  TempDir dir;
  INDEXFILE ix;
  int key_length_ = 12;
  bool dups_ = false;
};

TEST_F(IndexTest, SearchForAPrefixWithADotFindsTheFirstGreaterKey) {
  make(12, NODUPLICATES);
  add("FOOBAR.ARJ", 1);
  add("FOO.ZIP", 2);
  std::int32_t ref = 0;
  std::string key = "FOO.";
  SEARCHKEY(ix, ref, key);
  EXPECT_TRUE(OK);
  EXPECT_EQ(key, "FOO.ZIP");
  EXPECT_EQ(ref, 2);
  NEXTKEY(ix, ref, key);
  EXPECT_EQ(key, "FOOBAR.ARJ");

  key = "ZZZ";
  ref = 99;
  SEARCHKEY(ix, ref, key);
  EXPECT_FALSE(OK);
  EXPECT_EQ(key, "ZZZ");
  EXPECT_EQ(ref, 99);
  NEXTKEY(ix, ref, key);
  EXPECT_TRUE(OK);
  EXPECT_EQ(key, "FOO.ZIP");
}

TEST_F(IndexTest, NextKeyWalksFromTheStartAndWrapsAfterTheEnd) {
  make(4, NODUPLICATES);
  std::int32_t ref = 0;
  std::string key = "unchanged";
  NEXTKEY(ix, ref, key);
  EXPECT_FALSE(OK);  // empty index
  add_range(1, 200);
  for (int i = 1; i <= 200; ++i) {
    NEXTKEY(ix, ref, key);
    ASSERT_TRUE(OK);
    ASSERT_EQ(key, k(i));
    ASSERT_EQ(ref, i);
  }
  NEXTKEY(ix, ref, key);
  EXPECT_FALSE(OK);
  EXPECT_EQ(key, k(200));
  NEXTKEY(ix, ref, key);
  EXPECT_EQ(key, k(1));
}

TEST_F(IndexTest, DuplicatesComeBackInDataReferenceOrder) {
  make(5, DUPLICATES);
  add("34133", 7);
  add("34133", 3);
  add("34133", 12);
  add("34134", 1);
  add("34132", 50);
  std::string dup = "34133";
  ADDKEY(ix, 3, dup);
  EXPECT_FALSE(OK);  // same key and reference
  std::int32_t ref = 0;
  std::string key = "34133";
  SEARCHKEY(ix, ref, key);
  EXPECT_EQ(ref, 3);
  NEXTKEY(ix, ref, key);
  EXPECT_EQ(ref, 7);
  NEXTKEY(ix, ref, key);
  EXPECT_EQ(ref, 12);
  NEXTKEY(ix, ref, key);
  EXPECT_EQ(key, "34134");

  key = "34133";
  FINDKEY(ix, ref, key);
  EXPECT_TRUE(OK);
  EXPECT_EQ(ref, 3);
  key = "34131";
  FINDKEY(ix, ref, key);
  EXPECT_FALSE(OK);
  EXPECT_EQ(key, "34132");  // the next greater key

  EXPECT_FALSE(del("34133", 8));
  EXPECT_TRUE(del("34133", 7));
  key = "34133";
  SEARCHKEY(ix, ref, key);
  EXPECT_EQ(ref, 3);
  NEXTKEY(ix, ref, key);
  EXPECT_EQ(ref, 12);
}

TEST_F(IndexTest, WithoutDuplicatesAnExistingKeyIsRefusedAndDeleteReturnsItsReference) {
  make(12, NODUPLICATES);
  add("FOO.ZIP", 5);
  std::string key = "FOO.ZIP";
  ADDKEY(ix, 6, key);
  EXPECT_FALSE(OK);
  std::int32_t ref = 0;
  FINDKEY(ix, ref, key);
  EXPECT_TRUE(OK);
  EXPECT_EQ(ref, 5);
  key = "FOO.ZI";
  FINDKEY(ix, ref, key);
  EXPECT_FALSE(OK);
  ref = 0;
  key = "FOO.ZIP";
  DELETEKEY(ix, ref, key);
  EXPECT_TRUE(OK);
  EXPECT_EQ(ref, 5);
  TreeReport r = check();
  EXPECT_TRUE(r.items.empty());
  EXPECT_EQ(r.root, 0);
  EXPECT_EQ(r.free_chain, (std::vector<std::int32_t>{1}));
}

TEST_F(IndexTest, KeysAreCutToTheKeyLengthInTheCallersVariable) {
  make(5, NODUPLICATES);
  std::string key = "ABCDEF";
  ADDKEY(ix, 1, key);
  EXPECT_EQ(key, "ABCDE");
  std::int32_t ref = 0;
  key = "ABCDEX";
  FINDKEY(ix, ref, key);
  EXPECT_TRUE(OK);
  EXPECT_EQ(key, "ABCDE");
  EXPECT_EQ(check().items, (std::vector<IndexItem>{{"ABCDE", 1}}));
}

TEST_F(IndexTest, KeysCompareAsUnsignedBytesWithPrefixesFirst) {
  make(3, NODUPLICATES);
  for (const char* key : {"AC", "\x82", "ABC", "AB", "a", "A"}) add(key, 1);
  std::vector<std::string> order;
  for (const IndexItem& it : check().items) order.push_back(it.key);
  EXPECT_EQ(order, (std::vector<std::string>{"A", "AB", "ABC", "AC", "a", "\x82"}));
}

TEST_F(IndexTest, The77thInsertionSplitsIntoTwoPagesOf38) {
  make(12, NODUPLICATES);
  add_range(1, 76);
  EXPECT_EQ(check().page_sizes, (std::vector<int>{76}));
  add(k(77), 77);
  TreeReport r = check();
  EXPECT_EQ(r.height, 2);
  EXPECT_EQ(r.root, 3);
  EXPECT_EQ(r.page_sizes, (std::vector<int>{1, 38, 38}));
}

struct Repair {
  const char* what;
  int first, last;   // keys inserted in order
  int extra_first, extra_last;  // then these, into the leftmost leaf or the rightmost
  int remove;
  std::vector<int> sizes;  // root first, then the leaves left to right
  std::string separator;
  std::vector<std::int32_t> free_chain;
};

TEST_F(IndexTest, UnderflowBorrowsOrMerges) {
  const Repair cases[] = {
      // Left leaf K001..K038, right K040..K078 (39): the left borrows one.
      {"borrow one from the right", 1, 78, 0, -1, 1, {1, 38, 38}, "K040", {}},
      // Right leaf of 76 (K040..K115): k = (76 - 37) div 2 = 19 items move.
      {"borrow 19 from the right", 1, 115, 0, -1, 1, {1, 56, 57}, "K058", {}},
      // Left leaf K000..K038 (39), right K040..K077 (38): the last child borrows from the left.
      {"borrow one from the left", 1, 77, 0, 0, 77, {1, 38, 38}, "K038", {}},
      // Two leaves of 38: merged into the left page, the root collapses.
      {"merge with the right", 1, 77, 0, -1, 1, {76}, "", {3, 2}},
      {"merge with the left", 1, 77, 0, -1, 77, {76}, "", {3, 2}},
  };
  for (const Repair& c : cases) {
    SCOPED_TRACE(c.what);
    make(12, NODUPLICATES);
    add_range(c.first, c.last);
    if (c.extra_first <= c.extra_last) add_range(c.extra_first, c.extra_last);
    ASSERT_TRUE(del(k(c.remove)));
    TreeReport r = check();
    EXPECT_EQ(r.page_sizes, c.sizes);
    EXPECT_EQ(r.free_chain, c.free_chain);
    if (!c.separator.empty()) {
      // The separator is the root's only item: item number sizes[1] + 1 in key order.
      EXPECT_EQ(r.items[static_cast<std::size_t>(c.sizes[1])].key, c.separator);
    }
    CLOSEINDEX(ix);
  }
}

TEST_F(IndexTest, DeletingAnInnerKeyTakesItsPredecessor) {
  make(12, NODUPLICATES);
  add_range(1, 78);  // root K039
  ASSERT_TRUE(del(k(39)));
  TreeReport r = check();
  EXPECT_EQ(r.page_sizes, (std::vector<int>{1, 38, 38}));
  EXPECT_EQ(r.items[38].key, "K040");  // K038 went up, then K001..K038 underflowed and borrowed
  EXPECT_EQ(r.items.size(), 77u);
}

TEST_F(IndexTest, FreedPagesAreReusedByLaterSplits) {
  make(12, NODUPLICATES);
  add_range(1, 77);
  ASSERT_TRUE(del(k(1)));  // merge: pages 2 and 3 freed
  add_range(101, 101);
  TreeReport r = check();
  EXPECT_EQ(r.root, 2);  // split took page 3 for the new leaf, then page 2 for the root
  EXPECT_TRUE(r.free_chain.empty());
  EXPECT_EQ(r.page_sizes, (std::vector<int>{1, 38, 38}));
}

TEST(IndexOpen, SizeMismatchesAreFatal) {
  TempDir dir;
  {
    INDEXFILE ix;
    MAKEINDEX(ix, dir / "K7.IDX", 7, NODUPLICATES);
    CLOSEINDEX(ix);
  }
  INDEXFILE ix;
  EXPECT_EQ(expect_fatal([&] { OPENINDEX(ix, dir / "K7.IDX", 12, NODUPLICATES); }).code, KEYSIZEMISMATCH);
  EXPECT_EQ(expect_fatal([&] { OPENINDEX(ix, dir / "K7.IDX", 13, NODUPLICATES); }).code, KEYTOOLARGE);
  EXPECT_EQ(expect_fatal([&] { MAKEINDEX(ix, dir / "NO/DIR.IDX", 5, NODUPLICATES); }).code, 3);
  OPENINDEX(ix, dir / "MISSING.IDX", 7, NODUPLICATES);
  EXPECT_FALSE(OK);
  EXPECT_EQ(TASTATUS, 2);
  OPENINDEX(ix, dir / "K7.IDX", 7, NODUPLICATES);
  EXPECT_TRUE(OK);
  CLOSEINDEX(ix);
}

TEST(IndexOpen, DamagedPagesAreFatalNotFollowed) {
  struct Case {
    const char* what;
    std::size_t offset;  // in the file image
    char value;
    std::int32_t record;  // named by the report
  } cases[] = {
      {"root page 9 of a file with 2 records", 8, 9, 9},
      // ITEMSONPAGE of page 1, the first byte of record 1
      {"77 items on the root page", static_cast<std::size_t>(index_record_length(4)), 77, 1},
      // A page of no items is never written; reading one would make a
      // deletion look outside the page.
      {"no items on the root page", static_cast<std::size_t>(index_record_length(4)), 0, 1},
  };
  for (const Case& c : cases) {
    TempDir dir;
    {
      INDEXFILE ix;
      MAKEINDEX(ix, dir / "D.IDX", 4, NODUPLICATES);
      std::string key = "A";
      ADDKEY(ix, 1, key);
      CLOSEINDEX(ix);
    }
    std::string image = testing_support::read_file(dir / "D.IDX");
    image[c.offset] = c.value;
    testing_support::write_file(dir / "D.IDX", image);
    INDEXFILE ix;
    OPENINDEX(ix, dir / "D.IDX", 4, NODUPLICATES);
    std::int32_t ref = 0;
    std::string key = "A";
    storage::FatalError e = expect_fatal([&] { FINDKEY(ix, ref, key); });
    EXPECT_EQ(e.code, kReadFailed) << c.what;
    EXPECT_EQ(e.record, c.record) << c.what;
  }
}

}  // namespace
}  // namespace storage
