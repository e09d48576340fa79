// The TIC reader against what mailers and tossers really write, and
// against junk.

#include <gtest/gtest.h>

#include <string>

#include "fileecho/tic_file.h"

namespace {

using namespace std::string_literals;
using fileecho::parse_tic;
using fileecho::Tic;

// Each text is a different spelling of the same five fields, so one set of expectations serves
// them all.
TEST(TicFile, ReadsEveryKeywordWhateverTheCaseAndLineEnd) {
  struct Case {
    const char* what;
    std::string text;
  };
  // The byte order mark is a literal of its own because a hex escape would otherwise take in the A
  // of Area as another digit. The last text needs the s suffix: a plain literal turned into a
  // string would end at its NUL.
  const Case cases[] = {
      {"CR LF", "Area NODEDIFF\r\nFile NODEDIFF.A23\r\nDesc Weekly diff\r\nCrc 1A2B3C4D\r\nFrom 2:250/0\r\n"},
      {"LF only", "Area NODEDIFF\nFile NODEDIFF.A23\nDesc Weekly diff\nCrc 1A2B3C4D\nFrom 2:250/0\n"},
      {"lone CR", "Area NODEDIFF\rFile NODEDIFF.A23\rDesc Weekly diff\rCrc 1A2B3C4D\rFrom 2:250/0"},
      {"mixed case, tabs", "aREA\tNODEDIFF\nfile   NODEDIFF.A23  \nDESC \t Weekly diff\ncrc 1A2B3C4D\nfrom 2:250/0\n"},
      {"byte order mark", "\xEF\xBB\xBF" "Area NODEDIFF\nFile NODEDIFF.A23\nDesc Weekly diff\nCrc 1A2B3C4D\nFrom 2:250/0\n"},
      {"NULs and control bytes", "Area NODE\0DIFF\nFile NODEDIFF.A23\x01\nDesc Weekly\x1b diff\nCrc 1A2B3C4D\nFrom 2:250/0\n"s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Tic t = parse_tic(c.text);
    EXPECT_EQ(t.malformed, "");
    EXPECT_EQ(t.area, "NODEDIFF");
    EXPECT_EQ(t.file, "NODEDIFF.A23");
    EXPECT_EQ(t.desc, "Weekly diff");
    EXPECT_EQ(t.crc, "1A2B3C4D");
    EXPECT_EQ(t.from, "2:250/0");
  }
}

TEST(TicFile, NulInTheMiddleIsDroppedNotAnEnd) {
  // The length is given so that the NUL does not end the string: 15 bytes for the first line with
  // its NUL and line end, 11 for the second.
  const std::string text("Area NODE\0DIFF\nFile X.ZIP\n", 26);
  EXPECT_EQ(parse_tic(text).area, "NODEDIFF");
  EXPECT_EQ(parse_tic(text).file, "X.ZIP");
}

// Keywords that may repeat collect their values in file order. An unknown keyword goes to other as
// a pair with its own spelling; its value loses the blanks at both ends but keeps the double blank
// inside.
TEST(TicFile, RepeatedKeywordsKeepTheirOrderAndUnknownOnesAreKept) {
  const Tic t = parse_tic(
      "Area A\nLdesc first line\nSeenby 2:250/0\nLdesc second line\nReplaces OLD.*\nReplaces OLDER.ZIP\n"
      "Path 2:250/0 1700000000\nApp Tosser 1.0\nFullname A long name.zip\nLfile Other.zip\nDesc one\n"
      "X-Whatever  kept  as is \n");
  EXPECT_EQ(t.malformed, "");
  EXPECT_EQ(t.ldesc, (std::vector<std::string>{"first line", "second line"}));
  EXPECT_EQ(t.replaces, (std::vector<std::string>{"OLD.*", "OLDER.ZIP"}));
  EXPECT_EQ(t.seenby.size(), 1u);
  EXPECT_EQ(t.path.size(), 1u);
  EXPECT_EQ(t.lfile, "A long name.zip");  // Lfile and Fullname are one field; the first is kept
  ASSERT_EQ(t.other.size(), 2u);
  EXPECT_EQ(t.other[0], (std::pair<std::string, std::string>{"App", "Tosser 1.0"}));
  EXPECT_EQ(t.other[1], (std::pair<std::string, std::string>{"X-Whatever", "kept  as is"}));
}

TEST(TicFile, ABoundPassedOrAFieldGivenTwiceIsMalformed) {
  struct Case {
    const char* what;
    std::string text;
    bool malformed;
  };
  // A repeated single-valued field is malformed only if the values differ. For the line bound,
  // kMaxTicLines - 1 line ends plus an unterminated "Area A" make exactly kMaxTicLines lines,
  // which is still accepted.
  const Case cases[] = {
      {"two different Files", "File A.ZIP\nFile B.ZIP\n", true},
      {"the same File twice", "File A.ZIP\nfile A.ZIP\n", false},
      {"over the byte bound", std::string(fileecho::kMaxTicBytes + 1, 'x'), true},
      {"over the line bound", std::string(fileecho::kMaxTicLines + 1, '\n') + "Area A\n", true},
      {"at the line bound", std::string(fileecho::kMaxTicLines - 1, '\n') + "Area A", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(!parse_tic(c.text).malformed.empty(), c.malformed) << parse_tic(c.text).malformed;
  }
}

TEST(TicFile, AnOverlongLineIsCutAndTheNextStillRead) {
  const Tic t = parse_tic("Desc " + std::string(1000, 'd') + "\nArea A\n");
  // The cut applies to the whole line, keyword included: "Desc " takes five of the kMaxTicLine
  // characters. The rest of the line is skipped up to its end, so Area is read as a line of its
  // own.
  EXPECT_EQ(t.desc.size(), fileecho::kMaxTicLine - 5);
  EXPECT_EQ(t.area, "A");
}

TEST(TicFile, JunkNeverCrashesAndGivesNoFields) {
  std::string junk;
  // 131 is odd, so each run of 256 steps gives every byte value once, line ends and NULs among
  // them, and the junk is the same on every run.
  for (int i = 0; i < 5000; ++i) junk.push_back(static_cast<char>((i * 131) % 256));
  const Tic t = parse_tic(junk);
  EXPECT_LE(t.area.size(), fileecho::kMaxTicLine);
  EXPECT_TRUE(parse_tic("").area.empty());
  EXPECT_TRUE(parse_tic("   \n\t\n").other.empty());
}

}  // namespace
