/*
 * Pins the byte image of a QCONFIG and the rules for reading it from disk. The sample record goes
 * through encode and decode in memory, then through write_config and read_config in a temporary
 * directory. Damaged files are built byte by byte to show what a read reports or cuts.
 * GETTHEFILESCFG comes last, as it adds a version check on top of the read.
 */
#include "database/config.h"

#include <gtest/gtest.h>

#include <array>

#include "database/config_file.h"
#include "tests/support/temp_dir.h"

namespace database {
namespace {

using testing_support::CatchRunTimeErrors;
using testing_support::read_file;
using testing_support::RunTimeErrorThrown;
using testing_support::TempDir;
using testing_support::write_file;

QCONFIG sample() {
  QCONFIG c;
  c.DIRREC.BBSDIR = "C:\\QBBS";
  c.DIRREC.UPLOADDIR = "C:\\UPLOADS";
  c.COMPRESS[0] = {"ZIP", "PKUNZIP -o", "PKZIP -ex", ""};
  c.COMPRESS[9] = {"LZH", "LHA x", "LHA a", "LHA e"};
  c.EXTREC.LISTCMD = "DM.EXE";
  c.EXTREC.VIRUSCHKCMD = "SCAN /NOMEM";
  c.set_backup_drive("B");
  c.set_version(20);
  return c;
}

// Offsets counted by hand from the layout: row k of COMPRESS at 122 + 187 (k - 1).
TEST(Config, ImageAtTheStatedOffsets) {
  std::array<std::uint8_t, QCONFIG::kRecordLength> buf;
  // The non-zero fill shows that encode itself writes the unused bytes; a zeroed buffer would hide
  // any byte it skipped.
  buf.fill(0xAA);
  encode(sample(), buf.data());
  // A text is stored as a length byte followed by its characters, so the content starts at at + 1.
  auto text_at = [&](std::size_t at) { return std::string(reinterpret_cast<const char*>(&buf[at + 1]), buf[at]); };
  EXPECT_EQ(text_at(0), "C:\\QBBS");
  EXPECT_EQ(text_at(61), "C:\\UPLOADS");
  // A row is a 4-byte name and three 61-byte commands, 187 bytes in all: 122, 126, 187 and 248,
  // with the next row at 309.
  EXPECT_EQ(text_at(122), "ZIP");
  EXPECT_EQ(text_at(126), "PKUNZIP -o");
  EXPECT_EQ(text_at(187), "PKZIP -ex");
  EXPECT_EQ(text_at(248), "");
  EXPECT_EQ(text_at(309), "");  // row 2 unused
  // Row 10 starts at 122 + 187 * 9 = 1805, and its last command at 1805 + 4 + 61 + 61 = 1931.
  EXPECT_EQ(text_at(1805), "LZH");
  EXPECT_EQ(text_at(1931), "LHA e");
  EXPECT_EQ(text_at(1992), "DM.EXE");
  EXPECT_EQ(text_at(2053), "SCAN /NOMEM");
  EXPECT_EQ(text_at(2114), "B");
  EXPECT_EQ(buf[2116], 0);  // the unused third byte of the drive text
  for (std::size_t i = 2117; i < 2313; ++i) ASSERT_EQ(buf[i], 0) << i;
  EXPECT_EQ(buf[2313], 20);
  // BBSDIR has 7 characters in bytes 1 to 7, so byte 9 lies in its unused tail.
  EXPECT_EQ(buf[2 + 7], 0);  // unused characters of a text are zero
  QCONFIG back;
  decode(buf.data(), back);
  EXPECT_EQ(back.COMPRESS[9].EXTRA, "LHA e");
  EXPECT_EQ(back.backup_drive(), "B");
  EXPECT_EQ(back.version(), 20);
}

TEST(Config, WrittenFileIsOneRecordAndReadsBack) {
  TempDir dir;
  write_config(dir / "KAVO.Cfg", sample());
  EXPECT_EQ(read_file(dir / "KAVO.Cfg").size(), 2314u);
  QCONFIG back;
  // The name is given in another letter case than it was written in, so the lookup must not depend
  // on case.
  read_config(dir / "kavo.cfg", back);
  EXPECT_EQ(back.DIRREC.UPLOADDIR, "C:\\UPLOADS");
  EXPECT_EQ(back.EXTREC.VIRUSCHKCMD, "SCAN /NOMEM");
}

TEST(Config, ShortFileIsARunTimeError) {
  TempDir dir;
  // One byte less than the 2314 of a whole record.
  write_file(dir / "KAVO.Cfg", std::string(2313, '\0'));
  CatchRunTimeErrors catching;
  QCONFIG c;
  try {
    read_config(dir / "KAVO.Cfg", c);
    FAIL() << "no report";
  } catch (const RunTimeErrorThrown& e) {
    EXPECT_EQ(e.error.operation, "reading");
    EXPECT_EQ(e.error.status.dos_code(), 100);
    EXPECT_EQ(e.error.status.message(), "Disk read error");
  }
}

TEST(Config, OverlongLengthBytesAreCutToTheField) {
  TempDir dir;
  std::string bytes(2314, '\0');
  // The field holds 60 characters. A length taken at its word would run on into UPLOADDIR, whose
  // own length byte is at 61.
  bytes[0] = static_cast<char>(255);  // BBSDIR claims 255 characters
  bytes.replace(1, 60, std::string(60, 'b'));
  bytes[61] = 3;
  bytes.replace(62, 3, "UPL");
  write_file(dir / "KAVO.Cfg", bytes);
  QCONFIG c;
  read_config(dir / "KAVO.Cfg", c);
  EXPECT_EQ(c.DIRREC.BBSDIR, std::string(60, 'b'));
  EXPECT_EQ(c.DIRREC.UPLOADDIR, "UPL");
}

TEST(Config, EveryVersionButTwentyIsRefusedWithTheTwoLines) {
  TempDir dir;
  QCONFIG c = sample();
  QCONFIG got;
  // The neighbours of 20 and both ends of the byte range.
  for (int version : {19, 21, 0, 255}) {
    c.set_version(static_cast<std::uint8_t>(version));
    write_config(dir / "KAVO.Cfg", c);
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(GETTHEFILESCFG(dir.path(), got)) << version;
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "\nKAVO Version 2.0 requires that the utility KeyBuild be run \n"
              "to incorporate index changes. See KAVO.Doc\n")
        << version;
  }
  c.set_version(20);
  write_config(dir / "KAVO.Cfg", c);
  EXPECT_TRUE(GETTHEFILESCFG(dir.path(), got));
}

}  // namespace
}  // namespace database
