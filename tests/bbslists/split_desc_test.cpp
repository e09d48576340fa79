/*
 * Cuts texts of chosen lengths with SPLITDESC and compares the pieces, blanks at a cut included.
 * The helper split copies the filled table into a plain vector, so a wrong count and a wrong piece
 * both show as one mismatch. The first test works around the limits of 45 and 46 columns, the
 * second around the most pieces and the longest piece.
 */
#include "bbslists/split_desc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bbslists {
namespace {

std::vector<std::string> split(const std::string& text) {
  PieceTable t;
  int n = SPLITDESC(text, t);
  // Pieces are numbered from 1, so element 0 is skipped and the n returned by SPLITDESC is the
  // number of pieces copied.
  return std::vector<std::string>(t.piece.begin() + 1, t.piece.begin() + 1 + n);
}

std::string words(int count, const std::string& word) {
  std::string s;
  for (int i = 0; i < count; ++i) s += word;
  return s;
}

TEST(SplitDesc, CutsAtTheLastBlankUpToColumn46) {
  // 29 letters and the blank make 30 characters, which puts the blank at column 30.
  const std::string a30 = std::string(29, 'a') + " ";
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> pieces;
  } cases[] = {
      {"empty", "", {""}},
      {"45 characters stay whole", std::string(45, 'x'), {std::string(45, 'x')}},
      {"46 characters are longer than 45: cut in two", std::string(46, 'j'), {std::string(46, 'j'), ""}},
      {"46 with a blank at 20", std::string(19, 'k') + " " + std::string(26, 'l'),
       {std::string(19, 'k') + " ", std::string(26, 'l')}},
      {"45 with a blank at 20 stay whole", std::string(19, 'k') + " " + std::string(25, 'l'),
       {std::string(19, 'k') + " " + std::string(25, 'l')}},
      {"a blank at 30 and none after 45", a30 + std::string(30, 'b'), {a30, std::string(30, 'b')}},
      {"the blank at 46 is the last one a cut takes", std::string(45, 'c') + " " + std::string(10, 'd'),
       {std::string(45, 'c') + " ", std::string(10, 'd')}},
      {"a blank at 47 is too far", std::string(40, 'e') + " " + std::string(5, 'f') + " " + "gg",
       {std::string(40, 'e') + " ", std::string(5, 'f') + " gg"}},
      {"no blank at 2 to 46: 46 characters", std::string(60, 'h'), {std::string(46, 'h'), std::string(14, 'h')}},
      {"a blank only at 1 does not count", " " + std::string(59, 'i'), {" " + std::string(45, 'i'), std::string(14, 'i')}},
  };
  for (const Case& c : cases) EXPECT_EQ(split(c.text), c.pieces) << c.what;
}

TEST(SplitDesc, AtMostSevenPiecesOfAtMostFifty) {
  // 6 cuts of 41 characters, then 80 characters of which the seventh piece keeps 50.
  const std::string word = std::string(40, 'w') + " ";
  // The next blank is always at column 82 of what is left, beyond 46, so each cut takes one word.
  // The text has 6 * 41 + 80 = 326 characters, and the last 30 are dropped.
  std::vector<std::string> p = split(words(6, word) + std::string(80, 'z'));
  ASSERT_EQ(p.size(), 7u);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(p[static_cast<std::size_t>(i)], word);
  EXPECT_EQ(p[6], std::string(50, 'z'));
  // The 250 characters a list line can give never make more than seven.
  for (const std::string& piece : split(std::string(250, 'q'))) EXPECT_LE(piece.size(), 50u);
  EXPECT_EQ(split(std::string(250, 'q')).size(), 6u);  // 46 * 5 = 230, then 20
}

}  // namespace
}  // namespace bbslists
