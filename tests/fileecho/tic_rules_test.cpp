// Which TICs may be tossed: every refusal, and the edges of each keyword.

#include <gtest/gtest.h>

#include <string>

#include "fileecho/tic_config.h"
#include "fileecho/tic_rules.h"

namespace {

using fileecho::Refusal;

// The config the rule tests share. Link 2:250/0 may send two named echoes and 2:250/9 any echo, so
// a case can fail at the link or only later at the mapping. NOAREA maps to ZZ, a key board_area
// does not know. The check is an EXPECT because gtest's ASSERT macros return without a value and
// do not compile in a function that returns one.
fileecho::TicConfig config() {
  const fileecho::ConfigRead r = fileecho::parse_tic_config({
      "Address 2:250/1", "Address 2:250/1.7", "Inbound /in",
      "Link 2:250/0 Secret NODEDIFF DOSUTIL", "Link 2:250/9 Other *",
      "Echo NODEDIFF ND Replaces", "Echo DOSUTIL DU", "Echo NOAREA ZZ",
  });
  EXPECT_EQ(r.mistake, "");
  return r.config;
}

// Stands in for the board's list of areas; judge_tic calls it to learn whether a mapped key
// exists.
bool board_area(std::string_view key) { return key == "ND" || key == "DU"; }

// Its password is in lower case while the Link line has Secret, so the sound case also shows that
// passwords match in any case. It ends with a line end so that a case's extra lines can follow
// directly.
const char* kSound = "Area NODEDIFF\nFile NODEDIFF.A23\nSize 1200\nCrc 0a1b2c3d\nFrom 2:250/0\nPw secret\n";

TEST(TicRules, EachRefusalAndItsReason) {
  struct Case {
    const char* what;
    std::string extra;  // lines after the sound ones (a second single-valued line makes it malformed)
    std::string base;   // or a whole text in place of the sound one
    Refusal expected;
  };
  // An echo outside the link's own list is insecure, but the same OTHER from the * link passes
  // that check and is malformed for want of an Echo line. To refuses only when it holds an address
  // that is not ours; a name alone passes. A Crc has one to eight hex digits. File must be a plain
  // short name without a path or wildcard, while Replaces may be a mask, though not *.*, which
  // would cover every file.
  const Case cases[] = {
      {"sound", "", kSound, Refusal::none},
      {"To us at a point", "To Sysop, 2:250/1.7\n", kSound, Refusal::none},
      {"To a name alone", "To Sysop\n", kSound, Refusal::none},
      {"To another system", "To Sysop, 2:250/2\n", kSound, Refusal::not_to_us},
      {"no Area", "", "File A.ZIP\nCrc 1\nFrom 2:250/0\nPw secret\n", Refusal::malformed},
      {"no File", "", "Area DOSUTIL\nCrc 1\nFrom 2:250/0\nPw secret\n", Refusal::malformed},
      {"no From", "", "Area DOSUTIL\nFile A.ZIP\nCrc 1\nPw secret\n", Refusal::malformed},
      {"no Crc", "", "Area DOSUTIL\nFile A.ZIP\nFrom 2:250/0\nPw secret\n", Refusal::malformed},
      {"Size no number", "", "Area DOSUTIL\nFile A.ZIP\nSize 12k\nCrc 1\nFrom 2:250/0\nPw secret\n", Refusal::malformed},
      {"Crc no hex", "", "Area DOSUTIL\nFile A.ZIP\nCrc 12G4\nFrom 2:250/0\nPw secret\n", Refusal::malformed},
      {"Crc too long", "", "Area DOSUTIL\nFile A.ZIP\nCrc 123456789\nFrom 2:250/0\nPw secret\n", Refusal::malformed},
      {"File with a slash", "", "Area DOSUTIL\nFile ../A.ZIP\nCrc 1\nFrom 2:250/0\nPw secret\n", Refusal::malformed},
      {"File with a backslash", "", "Area DOSUTIL\nFile C:\\A.ZIP\nCrc 1\nFrom 2:250/0\nPw secret\n", Refusal::malformed},
      {"File ..", "", "Area DOSUTIL\nFile ..\nCrc 1\nFrom 2:250/0\nPw secret\n", Refusal::malformed},
      {"File a long name", "", "Area DOSUTIL\nFile LONGFILENAME.ZIP\nCrc 1\nFrom 2:250/0\nPw secret\n", Refusal::malformed},
      {"File with a wildcard", "", "Area DOSUTIL\nFile A*.ZIP\nCrc 1\nFrom 2:250/0\nPw secret\n", Refusal::malformed},
      {"File in lower case", "", "Area DOSUTIL\nFile a.zip\nCrc 1\nFrom 2:250/0\nPw secret\n", Refusal::none},
      {"Replaces a mask", "Replaces NODEDIFF.A*\n", kSound, Refusal::none},
      {"Replaces a path", "Replaces ..\\X.ZIP\n", kSound, Refusal::malformed},
      {"Replaces every file", "Replaces *.*\n", kSound, Refusal::malformed},
      {"not a link", "", "Area DOSUTIL\nFile A.ZIP\nCrc 1\nFrom 2:250/5\nPw secret\n", Refusal::insecure},
      {"From no address", "", "Area DOSUTIL\nFile A.ZIP\nCrc 1\nFrom somebody\nPw secret\n", Refusal::insecure},
      {"wrong password", "", "Area DOSUTIL\nFile A.ZIP\nCrc 1\nFrom 2:250/0\nPw secrets\n", Refusal::insecure},
      {"no password", "", "Area DOSUTIL\nFile A.ZIP\nCrc 1\nFrom 2:250/0\n", Refusal::insecure},
      {"echo the link may not send", "", "Area OTHER\nFile A.ZIP\nCrc 1\nFrom 2:250/0\nPw secret\n", Refusal::insecure},
      {"any echo for *, but none mapped", "", "Area OTHER\nFile A.ZIP\nCrc 1\nFrom 2:250/9\nPw other\n", Refusal::malformed},
      {"mapped to an area not on the board", "", "Area NOAREA\nFile A.ZIP\nCrc 1\nFrom 2:250/9\nPw other\n", Refusal::malformed},
      {"From with a domain", "", "Area DOSUTIL\nFile A.ZIP\nCrc 1\nFrom 2:250/0@fidonet\nPw SECRET\n", Refusal::none},
      {"two Areas", "Area DOSUTIL\n", kSound, Refusal::malformed},
  };
  const fileecho::TicConfig c = config();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const fileecho::Verdict v = fileecho::judge_tic(fileecho::parse_tic(k.base + k.extra), c, board_area);
    EXPECT_EQ(v.refusal, k.expected) << v.reason;
    // A reason is given exactly when the TIC is refused.
    EXPECT_EQ(v.reason.empty(), k.expected == Refusal::none);
  }
}

// An accepted TIC comes back with its link and echo already looked up and its numbers converted:
// Size is read as decimal, Crc as hex, so 0a1b2c3d becomes 0x0a1b2c3d.
TEST(TicRules, ASoundTicGivesItsLinkEchoSizeAndCrc) {
  const fileecho::TicConfig c = config();
  const fileecho::Verdict v = fileecho::judge_tic(fileecho::parse_tic(kSound), c, board_area);
  ASSERT_EQ(v.refusal, Refusal::none);
  EXPECT_EQ(v.echo->area_key, "ND");
  EXPECT_TRUE(v.echo->replaces);
  EXPECT_EQ(fileecho::address_text(v.link->address), "2:250/0");
  EXPECT_EQ(v.size, 1200u);
  EXPECT_EQ(v.crc, 0x0a1b2c3du);
}

// The sender is a known link and only the password is wrong, so both the given and the expected
// one are at hand when the reason is written. Neither may be quoted in it.
TEST(TicRules, APasswordNeverAppearsInAReason) {
  const fileecho::TicConfig c = config();
  const fileecho::Verdict v = fileecho::judge_tic(
      fileecho::parse_tic("Area DOSUTIL\nFile A.ZIP\nCrc 1\nFrom 2:250/0\nPw Guessed\n"), c, board_area);
  EXPECT_EQ(v.reason.find("Guessed"), std::string::npos);
  EXPECT_EQ(v.reason.find("Secret"), std::string::npos);
}

// Point 0 and a domain make no difference to equality. The whole text must be an address: a
// missing node, a dot without a point, a net too large for 16 bits and a trailing blank are each
// refused. address_in is the looser reader, which picks the address out of a To line after the
// name.
TEST(TicRules, Addresses) {
  EXPECT_EQ(fileecho::parse_address("2:250/1.0"), fileecho::parse_address("2:250/1@fidonet"));
  EXPECT_FALSE(fileecho::parse_address("2:250"));
  EXPECT_FALSE(fileecho::parse_address("2:250/1."));
  EXPECT_FALSE(fileecho::parse_address("2:70000/1"));
  EXPECT_FALSE(fileecho::parse_address("2:250/1 "));
  EXPECT_EQ(fileecho::address_text(*fileecho::address_in("Joe Sysop, 1:2/3.4")), "1:2/3.4");
}

}  // namespace
