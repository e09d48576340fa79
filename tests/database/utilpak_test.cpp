/*
 * Checks the text, number and file helpers against fixed examples. Several of the text helpers
 * work within 80 characters and cut a longer text without an error. A text that is no number gives
 * 0 from one reader and nullopt from the other, and file names are found whatever their case.
 */
#include "database/utilpak.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace database {
namespace {

TEST(UtilPak, CaseHelpersTouchOnlyAsciiLetters) {
  // 0x82 and 0xE9 lie outside ASCII and must pass unchanged, while the t between them becomes T.
  std::string s = "foo.zip \x82t\xE9 Z9";
  UPCASESTRING(s);
  EXPECT_EQ(s, "FOO.ZIP \x82T\xE9 Z9");
  EXPECT_EQ(UPCASECOPY("abc"), "ABC");
  EXPECT_EQ(UPCASECOPY(std::string(90, 'a')), std::string(80, 'A'));
  EXPECT_EQ(LOCASECHAR('Q'), 'q');
  EXPECT_EQ(LOCASECHAR('q'), 'q');
  EXPECT_EQ(LOCASECHAR('\x8E'), '\x8E');
}

TEST(UtilPak, TrimAndPad) {
  const std::string long90(90, 'x');
  // Cutting to 80 comes before trimming: TRIML of two blanks and 90 letters keeps 80 characters,
  // then drops the blanks, leaving 78. PADC puts an odd blank on the right: ABC in 10 leaves 7, 3
  // before and 4 after.
  struct Case {
    const char* what;
    std::string got, want;
  } cases[] = {
      {"PADL", PADL("ABC", 5), "  ABC"},
      {"PADL cut", PADL("ABCDEF", 4), "ABCD"},
      {"PADL over 80", PADL("A", 100), std::string(79, ' ') + "A"},
      {"PADL long text", PADL(long90, 85), std::string(80, 'x')},
      {"PADR", PADR("ABC", 5), "ABC  "},
      {"PADR cut", PADR("ABCDEF", 4), "ABCD"},
      {"PADR long text", PADR(long90, 90), std::string(80, 'x')},
      {"PADLZERO", PADLZERO("7", 2), "07"},
      {"PADLZERO cut", PADLZERO("1994", 2), "19"},
      {"PADC odd", PADC("ABC", 10), "   ABC    "},
      {"PADC trims", PADC("  ABC ", 7), "  ABC  "},
      {"PADC longer than field", PADC("ABCDE", 2), "AB"},
      {"TRIMR", TRIMR("AB  "), "AB"},
      {"TRIMR blanks only", TRIMR("    "), ""},
      {"TRIMR tab stays", TRIMR("AB\t "), "AB\t"},
      {"TRIML", TRIML("  AB "), "AB "},
      {"TRIML long", TRIML("  " + long90), std::string(78, 'x')},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(UtilPak, NumberTexts) {
  EXPECT_EQ(INT2ASTR(0), "0");
  EXPECT_EQ(INT2ASTR(-42), "-42");
  EXPECT_EQ(INT2ASTR(2147483647), "2147483647");
  // A text that is no number reads as 0, and whole_number_of tells it from "0".
  struct Case {
    const char* text;
    // 2147483648 is one past the largest value and reads as 0 instead of wrapping round; the
    // smallest value, -2147483648, is still taken.
    std::int32_t value;
    bool number;
  } cases[] = {{"12", 12, true},  {"-12", -12, true}, {"+7", 7, true},   {"12A", 0, false},
               {"", 0, false},    {" 12", 0, false},  {"12 ", 0, false}, {"-", 0, false},
               {"007", 7, true},  {"0", 0, true},     {"-0", 0, true},   {"2147483648", 0, false},
               {"99999999999999999999", 0, false},    {"-2147483648", INT32_MIN, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(ASTR2INT(c.text), c.value) << c.text;
    EXPECT_EQ(whole_number_of(c.text), c.number ? std::optional<std::int32_t>(c.value) : std::nullopt) << c.text;
  }
}

TEST(UtilPak, FileExistenceAndErase) {
  testing_support::TempDir dir;
  testing_support::write_file(dir / "Files.Bbs", "x");
  EXPECT_TRUE(FEXISTS(dir / "FILES.BBS"));
  EXPECT_TRUE(FEXISTS(dir / "FILES.*"));
  EXPECT_FALSE(FEXISTS(dir / "FILES.BAK"));
  EXPECT_TRUE(ERASEFILE(dir / "files.bbs"));
  // The file is gone by now, and erasing nothing counts as a failure.
  EXPECT_FALSE(ERASEFILE(dir / "files.bbs"));
  EXPECT_FALSE(FEXISTS(dir / "FILES.BBS"));
}

}  // namespace
}  // namespace database
