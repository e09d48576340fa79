/*
 * Feeds literal text lines to the parsers of file lists and upload logs and compares the pieces
 * they return. No test needs a board or a disk, so they can run in any order. The tables and name
 * loops stream the failing input into the message, so a broken case names itself.
 */
#include "bbslists/list_lines.h"

#include <gtest/gtest.h>

namespace bbslists {
namespace {

// The name is in columns 1 to 12 and the description starts at column 14. The uploader line's 23
// leading blanks therefore give an empty name and 10 blanks of description, and 300 characters are
// cut to 250.
TEST(ListLines, FilesBbsColumns) {
  struct Case {
    std::string line, name, description;
  } cases[] = {
      {"GAME.ZIP     A fine game", "GAME.ZIP", "A fine game"},
      {"GAME.ZIP    XA fine game", "GAME.ZIP", "A fine game"},  // column 13 is not read
      {"LONGNAME.TXT+trailing  ", "LONGNAME.TXT", "trailing  "},
      {"                       <Uploaded by: Joe Caller>", "", "          <Uploaded by: Joe Caller>"},
      {"", "", ""},
      {"A.B", "A.B", ""},
      {"readme       " + std::string(300, 'd'), "readme", std::string(250, 'd')},
  };
  for (const Case& c : cases) {
    ListLine l = read_list_line(c.line);
    EXPECT_EQ(l.name, c.name) << c.line;
    EXPECT_EQ(l.description, c.description) << c.line;
  }
}

TEST(ListLines, OnlyPlainNamesNameAFile) {
  for (const char* ok : {"GAME.ZIP", "files.bbs", "!NEW.TXT", "K\x81P.ZIP"}) EXPECT_TRUE(names_plain_file(ok)) << ok;
  for (const char* bad : {"", "*.ZIP", "GAME?.ZIP", "..\\KAVO.CFG", "C:GAME.ZIP", "SUB/GAME.ZIP", "A..B"}) {
    EXPECT_FALSE(names_plain_file(bad)) << bad;
  }
}

// The uploader starts at column 15 and loses its trailing blanks; the X 100 blanks further on lies
// beyond the field.
TEST(ListLines, XferUpColumns) {
  XferUpLine l = read_xfer_up_line("NEWFILE.ZIP   Joe Caller" + std::string(100, ' ') + "X");
  EXPECT_EQ(l.name, "NEWFILE.ZIP");
  EXPECT_EQ(l.uploader, "Joe Caller");
  EXPECT_EQ(read_xfer_up_line("SHORT.ZIP").uploader, "");
}

// The split is at the first " - ", so a later one stays in the result, which ends at 60
// characters.
TEST(ListLines, UploaderOfALogLine) {
  EXPECT_EQ(upload_log_uploader("> 12-20-26 10:00 UL NEW.ZIP - Joe Caller - Boston"), "Joe Caller - Boston");
  EXPECT_EQ(upload_log_uploader("> Uploaded NEW.ZIP by Joe"), "Uploaded NEW.ZIP by Joe");  // no " - ": column 3 on
  EXPECT_EQ(upload_log_uploader("x - " + std::string(70, 'n')), std::string(60, 'n'));
}

TEST(ListLines, ALogLineNamesAFileOnlyAsAWholeName) {
  struct Case {
    const char* line;
    bool names_a_zip;
  } cases[] = {
      {"UL A.ZIP - JOE", true},        {"A.ZIP", true},
      {"UL D:\\UPLOAD\\A.ZIP", true},  {"UL /UP/A.ZIP,", true},
      {"UL C:A.ZIP\t", true},          {"UL A.ZIP;B.ZIP", true},
      {"UL DATA.ZIP - JOE", false},    {"UL (A.ZIP) - JOE", false},
      {"UL A.ZIPX", false},            {"UL A.ZIP.OLD", false},
      {"UL _A.ZIP", false},            {"UL A.ZIP~", false},
      {"UL DATA.ZIP AND A.ZIP", true},  // a later whole occurrence counts
  };
  for (const Case& c : cases) EXPECT_EQ(log_line_names_file(c.line, "A.ZIP"), c.names_a_zip) << c.line;
}

}  // namespace
}  // namespace bbslists
