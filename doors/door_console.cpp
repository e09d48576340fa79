// What the caller and the sysop see and type: colour output, the status
// lines, keys from either side, and the limits that end the door.

#include <random>

#include "doors/door.h"
#include "platform/sys/diagnostics.h"

namespace doors {

namespace {

constexpr std::uint8_t kAltHScan = 35;
constexpr int kStatusFg = 8, kStatusBg = 7;
constexpr int kNoColour = 99;  // makes the next WRITECOLOR send its sequence
constexpr int kHangupNoise = 166;
constexpr std::int64_t kHangupPauseMs = 500;

// Columns count from 1, as on the screen. Text that would run past the end of the row is cut, so
// the row keeps its length; text already there is overwritten, so a name of more than 30
// characters loses its tail to "Level=" at column 31.
void place(std::string& row, std::size_t column, std::string_view text) {
  for (std::size_t i = 0; i < text.size() && column - 1 + i < row.size(); ++i) row[column - 1 + i] = text[i];
}

}  // namespace

int Door::GET_MINS() {
  platform::LocalDateTime t = clock_.local_time();
  return t.hour * 60 + t.minute;
}

// The added day carries the count over midnight: from 23:50 (1430) to 00:10 (10) it is 10 - 1430 +
// 1440 = 20. Whole days are lost, so it only serves spans shorter than 24 hours.
int Door::minutes_since(int then) { return (GET_MINS() - then + 1440) % 1440; }

void Door::WRITECOLOR(int colour, std::string_view text) {
  std::string out;
  if (v.GRAPHICS && colour != v.current_colour) {
    // A colour outside 0 to 15 has no sequence in THECOLOR, so it changes the record but sends
    // nothing.
    if (colour >= 0 && colour < 16) out = v.THECOLOR[static_cast<std::size_t>(colour)];
    v.current_colour = colour;
  }
  if (!v.LOCAL) {
    out += text;
    SENDTEXT(out);
    CHECKCARRIER();
  }
  if (v.BBSGRAPHICS) screen_.set_colour(colour, 0);
  screen_.write(text);
}

void Door::WRITELNCOLOR(int colour, std::string_view text) {
  WRITECOLOR(colour, text);
  NEWLINE();
}

// Besides ending the line, this is where long output notices the local keyboard: one key is read
// for each new line. Ctrl-K drops what is still queued for the caller; another character is kept
// for INPUTTEXT, which takes pending keys first. Character 227 is left out because input would
// read it as the carrier mark.
void Door::NEWLINE() {
  THROTTLEOUTPUT();
  if (!v.LOCAL) {
    SENDTEXT("\r\n");
    CHECKCARRIER();
  }
  screen_.write("\r\n");
  if (std::optional<platform::line::LocalKey> k = screen_.read_key()) {
    if (k->code == kCtrlK) {
      TXQUE.clear();
    } else if (k->code != 0 && static_cast<char>(k->code) != CARRIER_LOST) {
      add_pending_key(static_cast<char>(k->code));
    }
  }
}

void Door::WRITECHAR(char c) {
  if (!v.LOCAL) {
    SENDTEXT(std::string_view(&c, 1));
    CHECKCARRIER();
  }
  screen_.write(std::string_view(&c, 1));
}

void Door::CLEARSCREEN() {
  std::string out;
  if (v.GRAPHICS && v.current_colour != CBLACK) {
    out = v.THECOLOR[CBLACK];
    v.current_colour = CBLACK;
  }
  if (!v.LOCAL) {
    SENDTEXT(out + "\x1b[2J");
    CHECKCARRIER();
  }
  if (v.BBSGRAPHICS) screen_.set_colour(CBLACK, 0);
  screen_.clear_window();
}

// The two rows go to the local screen only; the caller gets nothing of them.
void Door::SHOWSTATUS() {
  std::string row(platform::line::kScreenColumns, ' ');
  place(row, 1, v.USERNAME);
  place(row, 31, "Level=" + std::to_string(v.USERLEVEL));
  place(row, 45, "Baud=" + std::to_string(v.THEBAUD));
  place(row, 62, v.GRAPHICS ? "Graphics=On" : "Graphics=Off");
  screen_.put_row(24, row, kStatusFg, kStatusBg);
  row.assign(platform::line::kScreenColumns, ' ');
  place(row, 1, v.THECITY);
  place(row, 31, "Min's Left=" + std::to_string(v.TLEFT));
  place(row, 48, "Charset=" + std::string(platform::line::charset_name(v.charset)));
  place(row, 62, "Alt-H= Hangup");
  screen_.put_row(25, row, kStatusFg, kStatusBg);
  screen_.set_colour(CWHITE, CBLACK);
  v.current_colour = kNoColour;
}

// Takes at most one key and never waits for one, the local keyboard before the line. Keys already
// in PENDING_KEYS are not looked at here; only INPUTTEXT takes those. After Alt-H the result is
// empty and DUMP_USER is set, so a loop around this has to test it.
std::optional<char> Door::POLLKEY() {
  if (std::optional<platform::line::LocalKey> k = screen_.read_key()) {
    if (k->code != 0) return static_cast<char>(k->code);
    if (k->scan == kAltHScan) HANGUP();
    return std::nullopt;  // the door takes no other extended key
  }
  if (!v.LOCAL) {
    CHECKCARRIER();
    if (!v.DUMP_USER && REMOTEREADY()) return READREMOTE();
  }
  GIVESLICE();
  return std::nullopt;
}

// With max_length 0 the first printable key that `valid` allows is echoed and returned at once,
// without Enter; an empty `valid` allows any. With a positive max_length a line is gathered until
// Enter, and `valid` is not consulted. accept_empty matters only in the single-key form: there it
// decides whether Enter alone returns an empty string or is ignored.
std::string Door::INPUTTEXT(std::string_view valid, bool accept_empty, int max_length) {
  v.NOTIFIED = v.NOTIF2 = false;
  v.ON_INPUT_TIME = GET_MINS();
  std::string result;
  const std::size_t n = max_length > 0 ? static_cast<std::size_t>(max_length) : 0;
  for (;;) {
    std::optional<char> ch;
    while (!ch && !v.DUMP_USER) {
      CHECKCALLTIME();
      CHECKINPUTTIME();
      if (v.DUMP_USER) break;
      if (!v.PENDING_KEYS.empty()) {
        ch = v.PENDING_KEYS.front();
        v.PENDING_KEYS.erase(0, 1);
      } else if (std::optional<platform::line::LocalKey> k = screen_.read_key()) {
        v.ON_INPUT_TIME = GET_MINS();
        if (k->code != 0) ch = static_cast<char>(k->code);
        else if (k->scan == kAltHScan) HANGUP();
      } else if (!v.LOCAL) {
        CHECKCARRIER();
        if (!v.DUMP_USER && REMOTEREADY()) ch = READREMOTE();
      }
      // The mark is never taken as a typed character, whichever side it came from; CHECKCARRIER
      // decides whether the line is really gone.
      if (ch == CARRIER_LOST) {
        ch.reset();
        CHECKCARRIER();
      }
      if (!ch && !v.DUMP_USER) GIVESLICE();
    }
    // Whatever was typed so far is given up: an ending door returns the mark alone.
    if (v.DUMP_USER) return std::string(1, CARRIER_LOST);
    const auto c = static_cast<unsigned char>(*ch);
    // Code page 437's upper half is typed too: a name with an "é" in it
    // (the carrier mark never comes here).
    if (c >= 32 && c != 127) {
      if (n == 0) {
        if (valid.empty() || valid.find(*ch) != std::string_view::npos) {
          WRITECHAR(*ch);
          return std::string(1, *ch);
        }
      } else if (result.size() < n) {
        // Near the right edge the echo goes on in a new line; the break is not part of the result.
        // Once n characters are in, further ones are ignored without an echo.
        if (screen_.cursor_column() > 78) NEWLINE();
        result.push_back(*ch);
        WRITECHAR(*ch);
      }
    } else if (c == 8 || c == 127) {
      // Nothing is erased while the result is empty, so Backspace cannot eat into the prompt.
      if (!result.empty()) {
        result.pop_back();
        WRITECHAR('\b');
        WRITECHAR(' ');
        WRITECHAR('\b');
      }
    } else if (c == 3) {
      // Ctrl-C from either side ends the door; the next pass of the loop returns the carrier mark.
      v.DUMP_USER = true;
    } else if (c == 2) {
      WRITELNCOLOR(v.current_colour, platform::process_diagnostics());
    } else if (c == 13) {
      if (!(result.empty() && n == 0 && !accept_empty)) return result;
    }
  }
}

void Door::CHECKCARRIER() {
  if (v.LOCAL || v.DUMP_USER || !line_gone()) return;
  // Set before the message is written, because WRITELNCOLOR calls CHECKCARRIER again: the flag
  // makes that inner call return at once instead of repeating the message without end.
  v.DUMP_USER = true;
  WRITELNCOLOR(v.current_colour, "\r\nCarrier lost!\r\n");
}

// TLEFT is brought up to date for a local door too, since the status line shows it, but only a
// caller is ended by it. With TLIMIT 30 and 20 minutes gone it is 10; at 0 the door ends.
void Door::CHECKCALLTIME() {
  v.TLEFT = v.TLIMIT - minutes_since(v.ONTIME);
  if (v.LOCAL || v.DUMP_USER || v.TLEFT > 0) return;
  // Ending before the message is written: a wait for the line while it is
  // sent is then the wait of a door's last words (door_serial.cpp).
  v.DUMP_USER = true;
  WRITELNCOLOR(CRED, "\r\nTime limit exceeded!\r\n");
}

// With a limit of 5 minutes, ten bells ring after 3 idle minutes (left is 2), ten more after 4
// (left is 1), and after 5 the door ends. The two flags keep each warning to one ringing;
// INPUTTEXT clears them when it starts.
void Door::CHECKINPUTTIME() {
  const int left = kInputMinutes - minutes_since(v.ON_INPUT_TIME);
  if (left <= 2 && !v.NOTIFIED) {
    for (int i = 0; i < 10; ++i) WRITECHAR('\a');
    v.NOTIFIED = true;
  }
  if (left < 2 && !v.NOTIF2) {
    for (int i = 0; i < 10; ++i) WRITECHAR('\a');
    v.NOTIF2 = true;
  }
  // A local door with a keyboard hears the bells but is not ended; one without a keyboard is.
  if ((v.LOCAL && screen_.has_keyboard()) || v.DUMP_USER || left > 0) return;
  v.DUMP_USER = true;
  WRITELNCOLOR(CRED, "\r\nInput Time limit exceeded!\r\n");
}

void Door::HANGUP() {
  // Ending from the start: the noise is the door's last words, which a
  // line that takes nothing holds no longer than any goodbye.
  v.DUMP_USER = true;
  if (!v.LOCAL && line_) {
    std::minstd_rand noise(static_cast<std::uint32_t>(clock_.tick_ms()) ^ 0x5eedu);
    std::uniform_int_distribution<int> code(1, 249);
    std::string junk;
    for (int i = 0; i < kHangupNoise; ++i) junk.push_back(static_cast<char>(code(noise)));
    SENDTEXT(junk);
    // The noise has to leave the queue before the line is dropped.
    DRAINOUTPUT();
    clock_.sleep_ms(kHangupPauseMs);
    line_->hang_up();
    clock_.sleep_ms(kHangupPauseMs);
  }
}

}  // namespace doors
