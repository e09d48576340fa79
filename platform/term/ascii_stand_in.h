#pragma once
// What a terminal without UTF-8 shows for a code page 437 character: one
// printable ASCII character, so that every cell stays one cell wide (a
// control code written as it stands would show as "^P", two cells, and
// cover its neighbour).

namespace platform::term {

char ascii_stand_in(unsigned char cp437);

}  // namespace platform::term
