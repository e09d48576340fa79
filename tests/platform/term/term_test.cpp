/*
 * Checks the drawing code without a real terminal. Text is put into a CellBuffer, show() gives the
 * whole buffer to the headless screen, which counts the cells that differ from what it held, and
 * pushed events come back from next_event() in the order they went in.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/term/ascii_stand_in.h"
#include "platform/term/cells.h"
#include "platform/term/screen.h"

namespace platform::term {
namespace {

// On a terminal without UTF-8 every character is one printable cell: a
// tagged file's mark (code 16) must not become "^P" over the name's first
// letter.
TEST(AsciiStandIn, EveryCharacterIsOnePrintableCell) {
  for (int c = 0; c < 256; ++c) {
    const char s = ascii_stand_in(static_cast<unsigned char>(c));
    EXPECT_TRUE(s >= 32 && s <= 126) << c;
    // Printable ASCII must stand for itself; control codes, 127 and the upper half need only
    // become something printable.
    if (c >= 32 && c < 127) {
      EXPECT_EQ(s, c);
    }
  }
  struct Case {
    unsigned char cp437;
    char shown;
  };
  for (const Case& k : {Case{16, '>'}, Case{17, '<'}, Case{30, '^'}, Case{31, 'v'}, Case{0xB0, '#'},
                        Case{0xCD, '-'}, Case{0xBA, '|'}, Case{0xC9, '+'}, Case{0, ' '}}) {
    EXPECT_EQ(ascii_stand_in(k.cp437), k.shown) << int(k.cp437);
  }
}

TEST(CellBuffer, TextIsCutAtTheEdgesAndKeepsItsAttribute) {
  CellBuffer b;
  // Six characters from column 76 leave room for four, in columns 76 to 79. The attribute holds
  // the background in the high four bits: 1 * 16 + 15 is 0x1F.
  b.put_text(0, 76, "\xC9\xCD\xCD\xCD\xCD\xBB", attribute(15, 1));  // a frame that runs off the right edge
  // Starting at column -2 loses "ab", so "c" lands in column 0.
  b.put_text(24, -2, "abcd", attribute(0, 7));
  // Row 24 is the last, so this must write nothing.
  b.put_text(25, 0, "outside", 0x70);
  EXPECT_EQ(b.row_text(0), std::string(76, ' ') + "\xC9\xCD\xCD\xCD");
  EXPECT_EQ(b.row_attributes(0), std::string(76, '\x07') + std::string(4, '\x1F'));
  EXPECT_EQ(b.row_text(24).substr(0, 3), "cd ");
  EXPECT_EQ(b.at(24, 0).attr, 0x70);
  b.clear(0x17);
  EXPECT_EQ(b.row_text(0), std::string(80, ' '));
  EXPECT_EQ(b.at(12, 40).attr, 0x17);
}

TEST(HeadlessScreen, ShowsOnlyWhatChangedAndHandsOutItsEvents) {
  HeadlessScreen s;
  CellBuffer b;
  b.put_text(2, 10, "Hello", attribute(14, 1));
  s.show(b);
  // A new screen counts as blank, so only the five letters are written. The count is never reset:
  // the next show adds two and makes it 7.
  EXPECT_EQ(s.cells_written(), 5);
  EXPECT_EQ(s.row(2).substr(10, 5), "Hello");
  b.put_text(2, 10, "Help!", attribute(14, 1));
  s.show(b);
  EXPECT_EQ(s.cells_written(), 7);  // "p" and "!" only
  EXPECT_EQ(s.cells(), b);

  s.push(Event::character('a'));
  s.push(Event::alt_key('X'));
  s.push(Event::click(false, 4, 7));
  EXPECT_TRUE(s.next_event(0).is(Key::character));
  const Event alt = s.next_event(0);
  EXPECT_TRUE(alt.is(Key::alt));
  EXPECT_EQ(alt.ch, 'X');
  const Event right = s.next_event(0);
  EXPECT_EQ(right.kind, EventKind::mouse_right);
  EXPECT_EQ(right.row, 4);
  EXPECT_EQ(right.column, 7);
  // With the queue empty, the call still returns an event, of kind nothing.
  EXPECT_EQ(s.next_event(0).kind, EventKind::nothing);
}

}  // namespace
}  // namespace platform::term
