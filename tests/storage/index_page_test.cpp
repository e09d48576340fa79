// Byte images of index files, worked out by hand from the page layout.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/index_file.h"
#include "tests/support/temp_dir.h"

namespace storage {
namespace {

using testing_support::read_file;
using testing_support::TempDir;

// "03 00 'A' ..." : hex bytes and quoted characters.
std::string hex(const char* text) {
  // Each quoted character takes three positions and each hex byte two, so "03 'A'" gives the bytes
  // 03 41. The text must be well formed, as pairs are not checked for a missing second digit.
  std::string out;
  for (const char* p = text; *p;) {
    if (*p == ' ') {
      ++p;
    } else if (*p == '\'') {
      out.push_back(p[1]);
      p += 3;
    } else {
      out.push_back(static_cast<char>(std::stoi(std::string(p, 2), nullptr, 16)));
      p += 2;
    }
  }
  return out;
}

struct PageCase {
  int key_length;
  std::vector<std::pair<const char*, std::int32_t>> keys;  // in insertion order
  const char* header;                                       // 14 bytes
  const char* page_start;                                   // the used part of page 1
};

TEST(IndexPageImage, OneLeafPageForEachKeyLength) {
  // A page is a count byte, a four-byte left page number, then sorted items: record number, right
  // page number, key length, and the key padded with zeros. Numbers are stored low byte first, so
  // record 0x01020304 appears as 04 03 02 01 and -1 as four FF bytes. The first case also shows a
  // key being cut: "XYZ" with key length 2 is stored as "XY".
  const PageCase cases[] = {
      {2,
       {{"AB", 3}, {"Z", 1}, {"XYZ", 2}},
       "FF FF FF FF 00 00 00 00 01 00 00 00 49 03",
       "03 00 00 00 00 "
       "03 00 00 00 00 00 00 00 02 'A' 'B' "
       "02 00 00 00 00 00 00 00 02 'X' 'Y' "
       "01 00 00 00 00 00 00 00 01 'Z' 00"},
      {5,
       {{"FILES", 0x01020304}, {"AB", 7}},
       "FF FF FF FF 00 00 00 00 01 00 00 00 2D 04",
       "02 00 00 00 00 "
       "07 00 00 00 00 00 00 00 02 'A' 'B' 00 00 00 "
       "04 03 02 01 00 00 00 00 05 'F' 'I' 'L' 'E' 'S'"},
      {7,
       {{"NEW.ZIP", 12}, {"NEW.ARJ", -1}},
       "FF FF FF FF 00 00 00 00 01 00 00 00 C5 04",
       "02 00 00 00 00 "
       "FF FF FF FF 00 00 00 00 07 'N' 'E' 'W' '.' 'A' 'R' 'J' "
       "0C 00 00 00 00 00 00 00 07 'N' 'E' 'W' '.' 'Z' 'I' 'P'"},
      {12,
       {{"FOO.ZIP", 65536}},
       "FF FF FF FF 00 00 00 00 01 00 00 00 41 06",
       "01 00 00 00 00 "
       "00 00 01 00 00 00 00 00 07 'F' 'O' 'O' '.' 'Z' 'I' 'P' 00 00 00 00 00"},
  };
  for (const PageCase& c : cases) {
    TempDir dir;
    INDEXFILE ix;
    MAKEINDEX(ix, dir / "T.IDX", c.key_length, NODUPLICATES);
    for (auto [k, r] : c.keys) {
      std::string key = k;
      ADDKEY(ix, r, key);
      ASSERT_TRUE(OK);
    }
    // Pages may still be only in memory until the index is closed, so the file must not be read
    // earlier.
    CLOSEINDEX(ix);
    // Size of one file record: 76 item slots of key length plus 9 bytes, after the 5 bytes of
    // count and left page. Key length 2 gives 76 * 11 + 5 = 841, or 0x0349, which ends that case's
    // header as 49 03.
    const std::size_t R = static_cast<std::size_t>(76 * (c.key_length + 9) + 5);
    std::string image = read_file(dir / "T.IDX");
    ASSERT_EQ(image.size(), 2 * R) << c.key_length;
    std::string header = hex(c.header);
    EXPECT_EQ(image.substr(0, 14), header) << c.key_length;
    EXPECT_EQ(image.substr(14, R - 14), std::string(R - 14, '\0')) << c.key_length;
    std::string used = hex(c.page_start);
    EXPECT_EQ(image.substr(R, used.size()), used) << c.key_length;
    // Unused slots must be zero, so that files can be compared byte for byte.
    EXPECT_EQ(image.substr(R + used.size()), std::string(R - used.size(), '\0')) << c.key_length;
  }
}

TEST(IndexPageImage, SplitRootPointsAtBothLeaves) {
  TempDir dir;
  INDEXFILE ix;
  MAKEINDEX(ix, dir / "S.IDX", 12, NODUPLICATES);
  // A page holds 76 items, so the 77th key forces the split. The 39th key moves up and leaves 38
  // on each side: 38 + 1 + 38 = 77.
  for (int i = 1; i <= 77; ++i) {
    char k[16];
    std::snprintf(k, sizeof k, "K%03d", i);
    std::string key = k;
    ADDKEY(ix, i, key);
  }
  CLOSEINDEX(ix);
  std::string image = read_file(dir / "S.IDX");
  const std::size_t R = 1601;
  // The header and three pages; page n starts at n * R.
  ASSERT_EQ(image.size(), 4 * R);
  // Root is page 3: one item K039 (record 39) with the new page 2 right of it, page 1 left.
  EXPECT_EQ(image.substr(0, 14), hex("FF FF FF FF 00 00 00 00 03 00 00 00 41 06"));
  // Five bytes of count and left page, then one item of 12 + 9 = 21 bytes.
  EXPECT_EQ(image.substr(3 * R, 5 + 21),
            hex("01 01 00 00 00 27 00 00 00 02 00 00 00 04 'K' '0' '3' '9' 00 00 00 00 00 00 00 00"));
  EXPECT_EQ(image[1 * R], 38);
  EXPECT_EQ(image[2 * R], 38);
  // Page 2 starts with K040.
  EXPECT_EQ(image.substr(2 * R + 5, 13), hex("28 00 00 00 00 00 00 00 04 'K' '0' '4' '0'"));
}

}  // namespace
}  // namespace storage
