/*
 * Checks the packed 32-bit DOS date and time, with the date in the upper half, against plain
 * fields and against host time. Fields are packed by hand-worked example first, then stamps go to
 * a time_t and back. The later tests hold the edges: dates the format cannot express and bit
 * patterns that name no real moment.
 */
#include "platform/fs/dos_stamp.h"

#include <gtest/gtest.h>

namespace platform::fs {
namespace {

TEST(DosStamp, PacksFieldsAtTheirBits) {
  // 15 June 1994 13:45:30 worked out by hand:
  // date = (14 << 9) | (6 << 5) | 15 = 0x1CCF, time = (13 << 11) | (45 << 5) | 15 = 0x6DAF
  EXPECT_EQ(pack_stamp({1994, 6, 15, 13, 45, 30}), 0x1CCF6DAFu);
  StampFields f = unpack_stamp(0x1CCF6DAFu);
  EXPECT_EQ(f.year, 1994);
  EXPECT_EQ(f.month, 6);
  EXPECT_EQ(f.day, 15);
  EXPECT_EQ(f.hour, 13);
  EXPECT_EQ(f.minute, 45);
  EXPECT_EQ(f.second, 30);
}

// Seconds are stored halved: 59 becomes 29, which reads back as 58.
TEST(DosStamp, OddSecondsFallToTheEvenSecondBelow) {
  EXPECT_EQ(unpack_stamp(pack_stamp({2000, 1, 1, 0, 0, 59})).second, 58);
}

TEST(DosStamp, HostTimesOutsideDosRangeAreInvalid) {
  EXPECT_EQ(stamp_from_time(0), kInvalidStamp);  // 1970
  // The year field has seven bits counted from 1980, so 2107 (1980 + 127) is the last one. Ten
  // seconds after this stamp it is already 2108.
  std::optional<std::time_t> late = time_from_stamp(pack_stamp({2107, 12, 31, 23, 59, 58}));
  ASSERT_TRUE(late.has_value());
  EXPECT_EQ(stamp_from_time(*late + 10), kInvalidStamp);  // 2108
  EXPECT_NE(stamp_from_time(*late), kInvalidStamp);
}

TEST(DosStamp, RoundTripThroughHostTime) {
  std::uint32_t s = pack_stamp({1996, 2, 29, 23, 59, 58});
  std::optional<std::time_t> t = time_from_stamp(s);
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(stamp_from_time(*t), s);
}

// Day 30, month 13 and hour 24 all fit their bit fields, so packing keeps them and the conversion
// to host time has to check the calendar itself.
TEST(DosStamp, StampsNamingNoDayHaveNoHostTime) {
  EXPECT_FALSE(time_from_stamp(kInvalidStamp).has_value());
  EXPECT_FALSE(time_from_stamp(pack_stamp({1995, 2, 30, 0, 0, 0})).has_value());
  EXPECT_FALSE(time_from_stamp(pack_stamp({1995, 13, 1, 0, 0, 0})).has_value());
  EXPECT_FALSE(time_from_stamp(pack_stamp({1995, 1, 1, 24, 0, 0})).has_value());
}

}  // namespace
}  // namespace platform::fs
