// Index files damaged at random: every operation either works or ends in the
// fatal report; none reads or writes outside its buffers (the sanitizer
// build watches) or runs for ever.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "storage/index_file.h"
#include "storage/index_walk.h"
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

// What a walk of the whole index gives: the data references in order, or
// the fatal report's record (a walk by keys has given some before it).
struct Walk {
  std::vector<std::int32_t> refs;
  std::int32_t fatal_record = -1;
  bool operator==(const Walk& o) const {
    return fatal_record == o.fatal_record && (fatal_record != -1 || refs == o.refs);
  }
};

Walk walk(const std::string& path, bool whole) {
  CatchFatal catching;
  Walk w;
  try {
    INDEXFILE ix;
    OPENINDEX(ix, path, kKeyLength, NODUPLICATES);
    if (!OK) return w;
    if (whole) {
      w.refs = data_refs_in_order(ix);
    } else {
      std::int32_t r = 0;
      std::string k;
      // A damaged tree may lead a walk through a page twice; stop long before "for ever".
      for (NEXTKEY(ix, r, k); OK && w.refs.size() < 10 * kKeys; NEXTKEY(ix, r, k)) w.refs.push_back(r);
    }
    CLOSEINDEX(ix);
  } catch (const FatalThrown& e) {
    w.fatal_record = e.error.record;
  }
  return w;
}

// An index of one leaf page (page 1, the root) holding the keys, closed.
std::string one_page_index(const TempDir& dir, int key_length, std::initializer_list<const char*> keys) {
  const std::string path = dir / "ONE.IDX";
  INDEXFILE ix;
  MAKEINDEX(ix, path, key_length, NODUPLICATES);
  std::int32_t ref = 0;
  for (const char* k : keys) {
    std::string key = k;
    ADDKEY(ix, ++ref, key);
  }
  CLOSEINDEX(ix);
  return path;
}

// Offset of item i of page p in the file.
std::size_t item_at(int key_length, int page, int i) {
  const auto R = static_cast<std::size_t>(index_record_length(key_length));
  return R * static_cast<std::size_t>(page) + PAGEOVERHEAD + static_cast<std::size_t>(i - 1) * (key_length + ITEMOVERHEAD);
}

// A key's length byte above the key length: every operation returns the
// key cut to the key length, never the bytes of the slots beyond it.
TEST(DamagedIndex, AKeyLengthByteAboveTheKeyLengthGivesAKeyOfTheKeyLength) {
  TempDir dir;
  const struct Case {
    int key_length;
    int length_byte;
    std::string key;  // as every operation returns it
  } cases[] = {
      {5, 6, std::string("ABCDE")},
      {5, 12, std::string("ABCDE")},
      {5, 255, std::string("ABCDE")},
      {12, 13, std::string("ABCDEFGHIJKL")},
      {12, 255, std::string("ABCDEFGHIJKL")},
      {1, 2, std::string("A")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "L " << c.key_length << ", byte " << c.length_byte);
    const std::string path = one_page_index(dir, c.key_length, {"ABCDEFGHIJKL", "Z"});
    std::string image = read_file(path);
    image[item_at(c.key_length, 1, 1) + 8] = static_cast<char>(c.length_byte);
    write_file(path, image);
    INDEXFILE ix;
    OPENINDEX(ix, path, c.key_length, NODUPLICATES);
    ASSERT_TRUE(OK);
    std::int32_t ref = 0;
    std::string key;
    NEXTKEY(ix, ref, key);
    EXPECT_TRUE(OK);
    EXPECT_EQ(key, c.key);
    EXPECT_EQ(ref, 1);
    key = "A";
    SEARCHKEY(ix, ref, key);
    EXPECT_EQ(key, c.key);
    key = c.key;
    FINDKEY(ix, ref, key);
    EXPECT_TRUE(OK);
    EXPECT_EQ(key, c.key);
    CLOSEINDEX(ix);
  }
}

// A page that names itself as a child: a search that follows the link comes
// back to the same page. It ends in the fatal report naming the page once
// the search path is full, and never records a level past its end.
TEST(DamagedIndex, APageThatIsItsOwnChildIsFatalForEverySearch) {
  TempDir dir;
  enum class Link { backward, item };
  const struct Case {
    const char* what;
    Link link;
    const char* key;  // the probe that follows the link
    void (*op)(INDEXFILE&, std::int32_t&, std::string&);
  } cases[] = {
      {"FINDKEY below the first key", Link::backward, "A", FINDKEY},
      {"SEARCHKEY below the first key", Link::backward, "A", SEARCHKEY},
      {"FINDKEY above the key", Link::item, "Z", FINDKEY},
      {"SEARCHKEY above the key", Link::item, "Z", SEARCHKEY},
      {"NEXTKEY from the start", Link::backward, "", NEXTKEY},
      {"the whole walk", Link::backward, "", [](INDEXFILE& ix, std::int32_t&, std::string&) { data_refs_in_order(ix); }},
      {"the whole walk, above the key", Link::item, "", [](INDEXFILE& ix, std::int32_t&, std::string&) { data_refs_in_order(ix); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = one_page_index(dir, kKeyLength, {"M"});
    std::string image = read_file(path);
    const std::size_t at = c.link == Link::backward ? static_cast<std::size_t>(index_record_length(kKeyLength)) + 1
                                                    : item_at(kKeyLength, 1, 1) + 4;
    image[at] = 1;  // page 1
    write_file(path, image);
    INDEXFILE ix;
    OPENINDEX(ix, path, kKeyLength, NODUPLICATES);
    ASSERT_TRUE(OK);
    std::int32_t ref = 0;
    std::string key = c.key;
    storage::FatalError e = testing_support::expect_fatal([&] { c.op(ix, ref, key); });
    EXPECT_EQ(e.code, kReadFailed);
    EXPECT_EQ(e.record, 1);
    EXPECT_EQ(e.file_name, path);
    EXPECT_LE(ix.PP, kPathLevels);
  }
}

// A child reference outside the file, or to a page holding no item, written
// over the leaf's backward link: the walk by keys and the whole walk both
// end on it.
TEST(DamagedIndex, AChildOutsideTheFileOrEmptyEndsEitherWalk) {
  TempDir dir;
  const struct Case {
    std::int32_t child;
    bool empty_page_2;
  } cases[] = {{2, false}, {-1, false}, {0x7FFFFFFF, false}, {2, true}};  // the file: header, page 1 (, page 2)
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.child << (c.empty_page_2 ? " (an empty page)" : ""));
    const std::string path = one_page_index(dir, kKeyLength, {"M", "N"});
    std::string image = read_file(path);
    const std::size_t at = static_cast<std::size_t>(index_record_length(kKeyLength)) + 1;
    for (int b = 0; b < 4; ++b) image[at + static_cast<std::size_t>(b)] = static_cast<char>(c.child >> (8 * b));
    if (c.empty_page_2) image.append(static_cast<std::size_t>(index_record_length(kKeyLength)), '\0');
    write_file(path, image);
    const Walk by_keys = walk(path, false), whole = walk(path, true);
    EXPECT_EQ(by_keys.fatal_record, c.child);
    EXPECT_TRUE(whole == by_keys) << whole.fatal_record;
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
  int fatal = 0, walks_compared = 0;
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
    // The walk of the file read whole goes where NEXTKEY goes, item by item,
    // and fails on the page where it fails.
    const Walk by_keys = walk(dir / "BAD.IDX", false);
    if (by_keys.refs.size() < 10 * kKeys) {
      const Walk whole = walk(dir / "BAD.IDX", true);
      ASSERT_TRUE(whole == by_keys) << "round " << round << ": fatal at " << whole.fatal_record << " and "
                                    << by_keys.fatal_record << ", " << whole.refs.size() << " and "
                                    << by_keys.refs.size() << " items";
      walks_compared += by_keys.fatal_record == -1 ? 1 : 0;
    }
    if (!exercise(dir / "BAD.IDX", rng)) ++fatal;
  }
  // The damage is found often enough that the fatal paths are exercised too,
  // and often missed enough that whole walks are compared.
  EXPECT_GT(fatal, 20);
  EXPECT_GT(walks_compared, 20);
}

}  // namespace
}  // namespace storage
