/*
 * Keeps a screen as a grid of code page 437 bytes and colours and, when a terminal can be opened,
 * draws the changes on it. MemoryScreen moves the cursor, scrolls and stores; TerminalScreen lets
 * it do so first and then sends the matching bytes, so grid and terminal must take the same steps.
 * Keys run the other way: fill_keys() turns terminal bytes into queued keys and read_key() takes
 * the oldest. Rows and columns count from 1, the arrays from 0.
 */
#include "platform/line/local_screen.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/base/cp437.h"
#include "platform/line/line.h"

namespace platform::line {

MemoryScreen::MemoryScreen(bool keyboard, Charset charset) : keyboard_(keyboard), charset_(charset) {
  for (auto& r : chars_) r.fill(' ');
  for (auto& r : attrs_) r.fill(7);
}

// The column stays, as byte 13 is what resets it. On the last window row the text moves up one
// row, and the status rows below keep theirs.
void MemoryScreen::line_feed() {
  if (row_ < kWindowRows) {
    ++row_;
    return;
  }
  for (int r = 0; r + 1 < kWindowRows; ++r) {
    chars_[r] = chars_[r + 1];
    attrs_[r] = attrs_[r + 1];
  }
  chars_[kWindowRows - 1].fill(' ');
  attrs_[kWindowRows - 1].fill(attribute_);
}

void MemoryScreen::write(std::string_view cp437) {
  for (char ch : cp437) {
    const auto c = static_cast<std::uint8_t>(ch);
    switch (c) {
      case 7: ++bells_; break;
      case 8: if (column_ > 1) --column_; break;
      case 10: line_feed(); break;
      case 13: column_ = 1; break;
      default:
        chars_[row_ - 1][column_ - 1] = c;
        attrs_[row_ - 1][column_ - 1] = attribute_;
        if (++column_ > kScreenColumns) {
          column_ = 1;
          line_feed();
        }
    }
  }
}

void MemoryScreen::set_colour(int foreground, int background) {
  // Foreground 14 on background 1 gives 16 + 14 = 30; a background above 7 keeps only its low
  // three bits.
  attribute_ = static_cast<std::uint8_t>(((background & 7) << 4) | (foreground & 15));
}

void MemoryScreen::clear_window() {
  for (int r = 0; r < kWindowRows; ++r) {
    chars_[r].fill(' ');
    attrs_[r].fill(attribute_);
  }
  row_ = column_ = 1;
}

// The cursor and the current colour are left alone; short text is padded with spaces, long text
// cut.
void MemoryScreen::put_row(int row, std::string_view cp437, int foreground, int background) {
  if (row < 1 || row > kScreenRows) return;
  const auto a = static_cast<std::uint8_t>(((background & 7) << 4) | (foreground & 15));
  for (int c = 0; c < kScreenColumns; ++c) {
    chars_[row - 1][c] = c < static_cast<int>(cp437.size()) ? static_cast<std::uint8_t>(cp437[c]) : ' ';
    attrs_[row - 1][c] = a;
  }
}

std::optional<LocalKey> MemoryScreen::read_key() {
  if (keys_.empty()) return std::nullopt;
  LocalKey k = keys_.front();
  keys_.pop_front();
  return k;
}

std::string MemoryScreen::row_text(int row) const {
  if (row < 1 || row > kScreenRows) return {};
  return std::string(chars_[row - 1].begin(), chars_[row - 1].end());
}

std::uint8_t MemoryScreen::attribute(int row, int column) const {
  if (row < 1 || row > kScreenRows || column < 1 || column > kScreenColumns) return 0;
  return attrs_[row - 1][column - 1];
}

namespace {

// The PC's colour numbers in the order of the ANSI colours.
constexpr int kAnsiOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Attribute 30 is foreground 14 on background 1: 90 + 3 and 40 + 4, so the sequence carries
// 0;93;44. The leading 0 clears what an earlier sequence set.
std::string sgr(std::uint8_t attribute) {
  const int fg = attribute & 15, bg = (attribute >> 4) & 7;
  const int fg_code = (fg < 8 ? 30 : 90) + kAnsiOf[fg & 7];
  return "\x1b[0;" + std::to_string(fg_code) + ";" + std::to_string(40 + kAnsiOf[bg]) + "m";
}

// The controlling terminal: the cells are kept as in MemoryScreen and every
// change is drawn at once. Rows 1 to 23 are the terminal's scrolling region,
// so the status rows stay put while the window scrolls.
class TerminalScreen final : public MemoryScreen {
 public:
  TerminalScreen(std::unique_ptr<Line> tty, Charset charset) : MemoryScreen(true, charset), tty_(std::move(tty)) {
    emit("\x1b[0m\x1b[2J\x1b[1;" + std::to_string(kWindowRows) + "r\x1b[1;1H");
  }
  // Runs while tty_ is still open, as members are destroyed after this body; the whole screen
  // scrolls again and the cursor goes to the last row.
  ~TerminalScreen() override { emit("\x1b[r\x1b[0m\x1b[" + std::to_string(kScreenRows) + ";1H\r\n"); }

  void write(std::string_view cp437) override {
    std::string out;
    for (char ch : cp437) {
      const int before = cursor_column();
      MemoryScreen::write(std::string_view(&ch, 1));
      const auto c = static_cast<unsigned char>(ch);
      // These act on the terminal as on the grid: the line is raw, so a line feed keeps the column
      // there too.
      if (c == 7 || c == 8 || c == 10 || c == 13) {
        out.push_back(ch);
        continue;
      }
      out += shown(std::string_view(&ch, 1));
      // The grid has already wrapped, while terminals commonly wait at the last column for the
      // next character; the explicit line end moves them on at once.
      if (before == kScreenColumns) out += "\r\n";
    }
    emit(out);
  }
  void set_colour(int foreground, int background) override {
    const std::uint8_t before = current_attribute();
    MemoryScreen::set_colour(foreground, background);
    if (current_attribute() != before) emit(sgr(current_attribute()));
  }
  void clear_window() override {
    MemoryScreen::clear_window();
    std::string out = sgr(current_attribute());
    // Row by row, because erasing the whole display would take the status rows too.
    for (int r = 1; r <= kWindowRows; ++r) out += "\x1b[" + std::to_string(r) + ";1H\x1b[2K";
    emit(out + "\x1b[1;1H");
  }
  void put_row(int row, std::string_view cp437, int foreground, int background) override {
    MemoryScreen::put_row(row, cp437, foreground, background);
    std::string cells = row_text(row);
    // The cursor is saved and restored around the row, then the window's colour is set again. The
    // literals are split because a 7 or 8 directly after the escape byte would be read as part of
    // its hex number.
    emit("\x1b" "7\x1b[" + std::to_string(row) + ";1H" + sgr(attribute(row, 1)) + shown(cells) +
         "\x1b" "8" + sgr(current_attribute()));
  }
  std::optional<LocalKey> read_key() override {
    fill_keys();
    return MemoryScreen::read_key();
  }

 private:
  // Cells as the terminal shows them. A terminal of code page 437 gets its
  // bytes, but never a control character, which it would carry out.
  std::string shown(std::string_view cells) const {
    if (charset() == Charset::utf8) return cp437_to_utf8(cells);
    std::string out(cells);
    for (char& c : out) {
      if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
    }
    return out;
  }
  void emit(const std::string& bytes) {
    std::size_t done = 0;
    // A terminal that takes nothing is given about two seconds, 2000 waits of 1 ms; what is left
    // then is dropped.
    for (int tries = 0; done < bytes.size() && tries < 2000; ++tries) {
      Result<std::size_t> w = tty_->write_some(bytes.data() + done, bytes.size() - done);
      if (!w.ok()) return;  // the terminal has gone: the door goes on without it
      done += w.value();
      if (w.value() == 0) usleep(1000);
    }
  }
  // Turns what the terminal sent into PC keys: Alt with a letter arrives as
  // ESC and the letter; other escape sequences (arrows, function keys) are
  // dropped, as the door takes no extended key but Alt-H.
  void fill_keys() {
    char buf[64];
    Result<std::size_t> r = tty_->read_some(buf, sizeof buf);
    if (!r.ok() || r.value() == 0) return;
    pending_.append(buf, r.value());
    while (!pending_.empty()) {
      const auto c = static_cast<unsigned char>(pending_[0]);
      if (c == 27) {
        // With nothing behind it yet, ESC counts as the Esc key.
        if (pending_.size() == 1) {
          push_key({27, 1});
          pending_.clear();
          break;
        }
        const char next = pending_[1];
        if (next == '[' || next == 'O') {
          // Looks for the final byte: ESC [ 1 5 ~ stops at index 4 and 5 bytes are erased. Without
          // a final byte all that has arrived is dropped.
          std::size_t end = 2;
          while (end < pending_.size() && !(pending_[end] >= 0x40 && pending_[end] <= 0x7e)) ++end;
          pending_.erase(0, std::min(end + 1, pending_.size()));
          continue;
        }
        if (next == 'h' || next == 'H') push_key({0, 35});
        pending_.erase(0, 2);
        continue;
      }
      if (c < 0x80 || charset() == Charset::cp437) {
        push_key({c, 0});
        pending_.erase(0, 1);
        continue;
      }
      const std::size_t len = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : 2;
      // An unfinished character stays in pending_ for a later call; 0xC3 alone waits for its
      // second byte.
      if (pending_.size() < len) break;
      std::optional<std::string> pc = cp437_from_host(pending_.substr(0, len));
      if (pc && pc->size() == 1) push_key({static_cast<std::uint8_t>((*pc)[0]), 0});
      pending_.erase(0, len);
    }
  }

  std::unique_ptr<Line> tty_;
  std::string pending_;
};

}  // namespace

std::unique_ptr<LocalScreen> open_local_screen(bool line_is_terminal) {
  if (!line_is_terminal) {
    Result<std::unique_ptr<Line>> tty = Line::open_device("/dev/tty");
    // The Line stays in code page 437, which passes bytes unchanged: shown() has already converted
    // the text, and a second conversion would garble it.
    if (tty.ok()) return std::make_unique<TerminalScreen>(std::move(tty).value(), console_charset());
  }
  return std::make_unique<MemoryScreen>(false);
}

}  // namespace platform::line
