// Byte images of one known record of each type, worked out by hand.

#include "database/records.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace database {
namespace {

// Keeps every byte as it stands, zeros included, because the length is passed along; no hex text
// is made.
std::string hexdump_of(const std::uint8_t* p, std::size_t n) { return std::string(reinterpret_cast<const char*>(p), n); }

// Builds bytes from pieces: text pieces as they stand, plus explicit bytes.
struct Bytes {
  std::string s;
  // Appends capacity + 1 bytes: a length byte, the text, then zeros, so text(2, "A") gives 01 41
  // 00. The text must fit, since a longer one would make the unsigned capacity - t.size() wrap and
  // append would throw.
  Bytes& text(std::size_t capacity, const std::string& t) {
    s.push_back(static_cast<char>(t.size()));
    s += t;
    s.append(capacity - t.size(), '\0');
    return *this;
  }
  // Each int gives one byte, its low eight bits, so a wider number has to be split by hand, low
  // byte first.
  Bytes& raw(std::initializer_list<int> b) {
    for (int c : b) s.push_back(static_cast<char>(c));
    return *this;
  }
};

TEST(Records, FileRecordImage) {
  FILEDATATYPE f;
  f.FILENAM = "FOO.ZIP";
  f.SIZE = "123456";
  f.AREAKEY = {"A", "", "X1", "", "", "Z"};
  f.ONLINE = 'N';
  f.DATEKEY = 34133;  // 0x8555
  f.NUMOFDL = 258;    // 0x0102
  f.BACKUPDISK = -2;
  f.BACKUPGROUP = 3;
  f.DESCRECNUM = 0x01020304;
  f.UPLOADEDBY = "John Doe";
  std::array<std::uint8_t, FILEDATATYPE::kRecordLength> buf;
  // Filled with something other than zero, so that a padding byte encode fails to write shows up
  // in the comparison.
  buf.fill(0xAA);
  encode(f, buf.data());
  Bytes want;
  want.text(12, "FOO.ZIP").text(7, "123456");
  want.text(2, "A").text(2, "").text(2, "X1").text(2, "").text(2, "").text(2, "Z");
  // Numbers go low byte first: -2 in 16 bits is 0xFFFE, hence FE FF, while BACKUPGROUP takes a
  // single byte.
  want.raw({'N', 0x55, 0x85, 0x02, 0x01, 0xFE, 0xFF, 3, 0x04, 0x03, 0x02, 0x01});
  want.text(35, "John Doe").raw({0, 0, 0});
  // Checks the expected image itself: 13 + 8 + 6 * 3 + 12 + 36 + 3 = 90.
  ASSERT_EQ(want.s.size(), 90u);
  EXPECT_EQ(hexdump_of(buf.data(), buf.size()), want.s);
  FILEDATATYPE back;
  decode(buf.data(), back);
  EXPECT_EQ(back.FILENAM, "FOO.ZIP");
  EXPECT_EQ(back.AREAKEY[2], "X1");
  EXPECT_EQ(back.BACKUPDISK, -2);
  EXPECT_EQ(back.DESCRECNUM, 0x01020304);
  EXPECT_EQ(back.UPLOADEDBY, "John Doe");
}

TEST(Records, DescriptionAreaAndDiskImages) {
  // Sized for the longest of the three, the disk record: 8 + 1 + 21 * 4 = 93. The others take 51 +
  // 8 = 59 and 3 + 4 + 41 + 31 + 1 = 80 bytes.
  std::array<std::uint8_t, 93> buf{};
  encode(DESCDATATYPE{"The best archiver", -1, 7}, buf.data());
  EXPECT_EQ(hexdump_of(buf.data(), 59),
            Bytes().text(50, "The best archiver").raw({0xFF, 0xFF, 0xFF, 0xFF, 7, 0, 0, 0}).s);

  encode(AREADATATYPE{"AB", 0x1234, "C:\\BBS\\FILES", "Utilities", 5}, buf.data());
  EXPECT_EQ(hexdump_of(buf.data(), 80),
            Bytes().text(2, "AB").raw({0x34, 0x12, 0, 0}).text(40, "C:\\BBS\\FILES").text(30, "Utilities").raw({5}).s);

  BACKUPDISKTYPE d;
  d.SPACEFREE = "0350208";
  d.FILECOUNT = 2;
  d.FILERECNUM.fill(-1);
  d.FILERECNUM[0] = 17;
  d.FILERECNUM[1] = 0x100;
  encode(d, buf.data());
  Bytes want;
  want.text(7, "0350208").raw({2, 17, 0, 0, 0, 0, 1, 0, 0});
  for (int i = 2; i < 21; ++i) want.raw({0xFF, 0xFF, 0xFF, 0xFF});
  EXPECT_EQ(hexdump_of(buf.data(), 93), want.s);
}

TEST(Records, LongTextsKeepTheirFirstCharactersAndLongLengthBytesAreCapped) {
  AREADATATYPE a{"ABC", 0, std::string(45, 'p'), std::string(31, 'd'), 1};
  std::array<std::uint8_t, 80> buf{};
  encode(a, buf.data());
  EXPECT_EQ(buf[0], 2);
  // Offset 7 is the length byte of PATH, after 3 bytes of key and 4 of number; that of DESCR
  // follows at 7 + 41 = 48.
  EXPECT_EQ(buf[7], 40);
  buf[48] = 200;  // a damaged length byte: never read past the field
  AREADATATYPE back;
  decode(buf.data(), back);
  EXPECT_EQ(back.AREAKEY, "AB");
  EXPECT_EQ(back.PATH, std::string(40, 'p'));
  EXPECT_EQ(back.DESCR, std::string(30, 'd'));
}

// Decodes into a fresh record, so a field that encode or decode leaves out comes back with its
// default and the comparison fails.
template <class Record>
Record round_trip(const Record& r) {
  std::array<std::uint8_t, Record::kRecordLength> buf{};
  encode(r, buf.data());
  Record back;
  decode(buf.data(), back);
  return back;
}

// Every field set away from its default, texts at full capacity and empty:
// a decoder reading any field at the wrong offset changes it.
TEST(Records, EveryRecordDecodesToWhatWasEncoded) {
  // DATEKEY and NUMOFDL above 32767 must come back unsigned, while BACKUPDISK must keep its sign.
  const FILEDATATYPE files[] = {
      {"ABCDEFGH.XYZ", "1234567", {"A1", "B2", "C3", "D4", "E5", "F6"}, 'N', 0xFEDC, 0xBA98, -2, 99, 0x12345678,
       std::string(35, 'u')},
      {"", "", {"", "", "", "", "", ""}, 'X', 1, 65535, 32767, 255, -1, ""},
      {"F.Z", "0", {"", "Q", "", "", "", "ZZ"}, 'Y', 28854, 7, 0, 1, 2, "A Caller"},
  };
  for (const FILEDATATYPE& f : files) EXPECT_EQ(round_trip(f), f) << f.FILENAM;
  const DESCDATATYPE descs[] = {{std::string(50, 'd'), 0x7FFFFFFF, -7}, {"", -1, 1}, {"one line", 12, 0x01020304}};
  for (const DESCDATATYPE& d : descs) EXPECT_EQ(round_trip(d), d) << d.DESCR;
  const AREADATATYPE areas[] = {{"ZZ", -5, std::string(40, 'p'), std::string(30, 'q'), 99},
                                {"", 0x7FFFFFFF, "", "", 0},
                                {"7", 10, kXrefPath, "Cross", 255}};
  for (const AREADATATYPE& a : areas) EXPECT_EQ(round_trip(a), a) << a.AREAKEY;
  BACKUPDISKTYPE full{"9999999", 21, {}};
  // A different number in each slot, from -1 in slot 0 to 19999 in slot 20, so that swapped slots
  // are noticed.
  for (int k = 0; k < BACKUPDISKTYPE::kSlots; ++k) full.FILERECNUM[static_cast<std::size_t>(k)] = 1000 * k - 1;
  const BACKUPDISKTYPE disks[] = {full, {"", 0, {}}, {"0000300", 255, {}}};
  for (const BACKUPDISKTYPE& d : disks) EXPECT_EQ(round_trip(d), d) << d.SPACEFREE;
}

}  // namespace
}  // namespace database
