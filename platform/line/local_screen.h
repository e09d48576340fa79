#pragma once
// The sysop's screen and keyboard beside a door: an 80 x 25 text screen
// whose rows 1 to 23 are the output window (it wraps at column 80 and
// scrolls) and whose rows 24 and 25 hold the status lines. Texts are code
// page 437; colours are the PC's 16 (0 black ... 7 light grey, 8 dark grey
// ... 15 white).
//
// MemoryScreen keeps the cells and takes queued keys (tests, and a door
// that has no terminal to show them on); the terminal screen also draws
// every change on the controlling terminal, code page 437 shown as Unicode
// (or as it is, for a console whose locale is no UTF-8 one), and reads its
// keyboard.

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/line/charset.h"

namespace platform::line {

// A key of the local keyboard as the PC's BIOS gives it: a character, or
// code 0 with the scan code of an extended key (Alt-H is 0, 35).
struct LocalKey {
  std::uint8_t code = 0;
  std::uint8_t scan = 0;
};

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;
inline constexpr int kWindowRows = 23;

class LocalScreen {
 public:
  virtual ~LocalScreen() = default;
  // Writes at the cursor in the window: BEL rings, BS moves left, CR and LF
  // move the cursor, every other byte is a character cell.
  virtual void write(std::string_view cp437) = 0;
  virtual void set_colour(int foreground, int background) = 0;
  virtual void clear_window() = 0;
  // Writes a whole row (cut or filled with blanks to 80 columns) in the
  // colours given; the window's cursor and colour stay as they were.
  virtual void put_row(int row, std::string_view cp437, int foreground, int background) = 0;
  virtual int cursor_column() const = 0;  // 1..80
  virtual std::optional<LocalKey> read_key() = 0;  // never waits
  // False when nobody can type on it (no terminal): a local door then ends
  // at the input time limit instead of waiting for ever.
  virtual bool has_keyboard() const = 0;
  // The character set the screen's terminal shows (and a local door's
  // caller, the sysop, gets): the console's locale.
  virtual Charset charset() const = 0;
};

class MemoryScreen : public LocalScreen {
 public:
  explicit MemoryScreen(bool keyboard = true, Charset charset = Charset::utf8);
  void write(std::string_view cp437) override;
  void set_colour(int foreground, int background) override;
  void clear_window() override;
  void put_row(int row, std::string_view cp437, int foreground, int background) override;
  int cursor_column() const override { return column_; }
  std::optional<LocalKey> read_key() override;
  bool has_keyboard() const override { return keyboard_; }
  Charset charset() const override { return charset_; }

  void push_key(LocalKey key) { keys_.push_back(key); }
  // Row 1..25 as text (code page 437 bytes), trailing blanks kept.
  std::string row_text(int row) const;
  std::uint8_t attribute(int row, int column) const;  // background * 16 + foreground
  int cursor_row() const { return row_; }
  int bells() const { return bells_; }

 protected:
  std::uint8_t current_attribute() const { return attribute_; }

 private:
  void line_feed();
  std::array<std::array<std::uint8_t, kScreenColumns>, kScreenRows> chars_{};
  std::array<std::array<std::uint8_t, kScreenColumns>, kScreenRows> attrs_{};
  int row_ = 1, column_ = 1;
  std::uint8_t attribute_ = 7;
  int bells_ = 0;
  bool keyboard_ = true;
  Charset charset_ = Charset::utf8;
  std::deque<LocalKey> keys_;
};

// The controlling terminal as the local screen, in the character set of the
// console's locale (console_charset()), or a MemoryScreen that shows
// nothing when the program has none (a door started by a BBS in the
// background) or when `line_is_terminal` says the caller's line is that very
// terminal.
std::unique_ptr<LocalScreen> open_local_screen(bool line_is_terminal);

}  // namespace platform::line
