#include "platform/base/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

// The PC's character set as its screen shows it, row by row of 16, written
// out independently of the code: byte 0 is shown as a blank.
const char* const kRows[16] = {
    " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼", "►◄↕‼¶§▬↨↑↓→←∟↔▲▼", " !\"#$%&'()*+,-./", "0123456789:;<=>?",
    "@ABCDEFGHIJKLMNO", "PQRSTUVWXYZ[\\]^_", "`abcdefghijklmno", "pqrstuvwxyz{|}~⌂",
    "ÇüéâäàåçêëèïîìÄÅ", "ÉæÆôöòûùÿÖÜ¢£¥₧ƒ", "áíóúñÑªº¿⌐¬½¼¡«»", "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐",
    "└┴┬├─┼╞╟╚╔╩╦╠═╬╧", "╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀", "αßΓπΣσµτΦΘΩδ∞φε∩", "≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0",
};

TEST(Cp437, EveryByteBothWays) {
  std::string all;
  for (int c = 0; c < 256; ++c) all.push_back(static_cast<char>(c));
  std::string expected;
  for (const char* row : kRows) expected += row;
  std::string shown = cp437_to_utf8(all);
  expected.replace(0, 1, std::string(1, '\0'));  // byte 0 stays NUL
  EXPECT_EQ(shown, expected);
  // And back: every byte but NUL is read from its character, one by one and all together.
  for (int c = 1; c < 256; ++c) {
    const std::string one(1, static_cast<char>(c));
    EXPECT_EQ(cp437_from_host(cp437_to_utf8(one)), one) << c;
  }
  EXPECT_EQ(cp437_from_host(shown.substr(1)), all.substr(1));
}

TEST(Cp437, HostNamesThatAreNotUtf8AreBytesAsTheyStand) {
  EXPECT_EQ(cp437_from_host("K\x81P.ZIP"), "K\x81P.ZIP");          // a lone continuation byte
  EXPECT_EQ(cp437_from_host("\xC3"), "\xC3");                      // cut short
  EXPECT_EQ(cp437_from_host("\xC0\xAF"), "\xC0\xAF");              // overlong
  EXPECT_EQ(cp437_from_host("\xED\xA0\x80"), "\xED\xA0\x80");      // a surrogate
  EXPECT_EQ(cp437_from_host("caf\xC3\xA9"), "caf\x82");            // é
  EXPECT_EQ(cp437_from_host("\xE2\x82\xAC"), std::nullopt);        // € has no byte
  EXPECT_EQ(cp437_from_host("\xF0\x9F\x98\x80"), std::nullopt);    // nor has an emoji
}

}  // namespace
}  // namespace platform
