#include "platform/term/ascii_stand_in.h"

namespace platform::term {

namespace {

// The glyphs of codes 0 to 31 (faces, suits, notes, arrows and marks),
// each by the ASCII character nearest in shape.
constexpr char kControlGlyphs[33] = " oo*****#o#mfdd*><|!PS_|^v><L-^v";

}  // namespace

char ascii_stand_in(unsigned char c) {
  if (c < 32) return kControlGlyphs[c];
  if (c == 127) return '^';  // the house
  if (c < 128) return static_cast<char>(c);
  if (c >= 0xB0 && c <= 0xB2) return '#';  // shades
  if (c == 0xDB || c == 0xDC || c == 0xDF || c == 0xFE) return '#';
  if (c == 0xB3 || c == 0xBA) return '|';
  if (c == 0xC4 || c == 0xCD) return '-';
  if (c >= 0xB4 && c <= 0xDA) return '+';  // corners and crossings
  return '?';
}

}  // namespace platform::term
