/*
 * Draws the cell buffer on a terminal through ncursesw and turns curses input into events. The
 * constructor sets up the terminal and the destructor gives it back. Between them show() compares
 * each cell with shown_, the copy of what was last drawn, and draws the differences; shown_valid_
 * is cleared whenever that copy no longer matches the terminal, which makes the next show() draw
 * everything. A stop signal or a closed terminal ends the input, after which next_event() returns
 * empty events at once.
 */
#include "platform/term/terminal_screen.h"

#include <langinfo.h>
#include <ncursesw/curses.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstring>
#include <cwchar>
#include <string>

#include "platform/base/cp437.h"
#include "platform/term/ascii_stand_in.h"

namespace platform::term {
namespace {

// Alt with a letter arrives as Esc and the letter; a lone Esc is one with
// nothing after it within this time.
constexpr int kAltWaitMs = 100;

// Set by a hang-up or a termination request: the program ends as if the
// sysop had left, once the event in hand is done.
volatile std::sig_atomic_t g_stop_requested = 0;
// Only sets a flag, since little else may be done inside a signal handler; input_ended() reads it
// later.
extern "C" void request_stop(int) { g_stop_requested = 1; }

// The PC's colour numbers in the order of the curses colours.
constexpr short kCursesOf[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                COLOR_RED, COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

class TerminalScreen final : public Screen {
 public:
  TerminalScreen() {
    // The locale has to be set before initscr(), because ncursesw takes its character encoding
    // from it.
    std::setlocale(LC_ALL, "");
    utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    struct sigaction stop {};
    stop.sa_handler = request_stop;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGHUP, &stop, nullptr);
    sigaction(SIGTERM, &stop, nullptr);
    initscr();
    // In raw mode Ctrl-C and the like arrive as characters and raise no signal.
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    set_escdelay(25);  // key sequences arrive in one piece
    mousemask(BUTTON1_CLICKED | BUTTON1_PRESSED | BUTTON3_CLICKED | BUTTON3_PRESSED, nullptr);
    // Zero turns off the wait that joins a press and a release into a click, so a press is
    // reported at once; this is why the mask holds the pressed bits too.
    mouseinterval(0);
    colours_ = has_colors();
    if (colours_) start_color();
    bright_colours_ = colours_ && COLORS >= 16;
    // One pair per foreground (0..15) and background (0..7).
    for (int bg = 0; colours_ && bg < 8; ++bg) {
      for (int fg = 0; fg < 16; ++fg) {
        // PC colour 1 is blue but curses numbers blue 4, hence the table. Foregrounds 8 to 15 use
        // the upper eight colours where the terminal has them; otherwise they share the base
        // colour and draw() adds bold.
        const short f = static_cast<short>(kCursesOf[fg & 7] + (bright_colours_ && fg >= 8 ? 8 : 0));
        // Numbering starts at 1 because pair 0 is the terminal's default pair. Foreground 14 on
        // background 1 is pair 1 + 16 + 14 = 31, and draw() must use the same formula.
        init_pair(static_cast<short>(1 + bg * 16 + fg), f, kCursesOf[bg]);
      }
    }
    curs_set(0);
    shown_valid_ = false;
  }
  ~TerminalScreen() override { endwin(); }

  void show(const CellBuffer& cells) override {
    int rows = 0, cols = 0;
    getmaxyx(stdscr, rows, cols);
    if (rows < kRows || cols < kColumns) {
      erase();
      mvaddstr(0, 0, ("The screen needs 80 x 25 cells; this terminal has " + std::to_string(cols) + " x " +
                      std::to_string(rows) + ".").c_str());
      refresh();
      // The message has replaced the cells, so all of them must be drawn again once the terminal
      // is large enough.
      shown_valid_ = false;
      return;
    }
    for (int r = 0; r < kRows; ++r) {
      for (int c = 0; c < kColumns; ++c) {
        const Cell& cell = cells.at(r, c);
        if (shown_valid_ && cell == shown_.at(r, c)) continue;
        draw(r, c, cell);
        shown_.put_cell(r, c, cell);
      }
    }
    shown_valid_ = true;
    // Drawing cells moves the curses cursor, so it is put back before the refresh.
    place_cursor();
    refresh();
  }
  void set_cursor(std::optional<std::pair<int, int>> rc) override {
    cursor_ = rc;
    place_cursor();
  }
  bool input_ended() const override { return g_stop_requested != 0 || input_closed_; }

  // Peeks by reading without a wait and pushing the input back. Characters and function keys go
  // back through different calls, so that the next read reports them as the same kind again.
  bool key_waiting() override {
    if (input_ended()) return false;
    timeout(0);
    wint_t w = 0;
    const int got = get_wch(&w);
    if (got == OK) unget_wch(static_cast<wchar_t>(w));
    if (got == KEY_CODE_YES) ungetch(static_cast<int>(w));
    return got != ERR;
  }

  Event next_event(int wait_ms) override {
    if (input_ended()) return {};
    timeout(wait_ms);
    wint_t w = 0;
    const int got = get_wch(&w);
    if (got == ERR) {
      // ERR is also the plain timeout, so the terminal itself is asked. Once this is true the
      // early return above keeps it true.
      input_closed_ = terminal_gone();
      return {};
    }
    if (got == KEY_CODE_YES) return named(static_cast<int>(w));
    if (w == 27) {
      timeout(kAltWaitMs);
      wint_t next = 0;
      const int more = get_wch(&next);
      if (more == OK && next < 128 && next > 32) {
        // Lower case becomes upper case by subtracting 32: Esc then x (120) gives 88, Alt-X.
        // Digits and signs pass unchanged.
        const char up = static_cast<char>(next >= 'a' && next <= 'z' ? next - 32 : next);
        return Event::alt_key(up);
      }
      // Not Alt: what came after the Esc is the next event (a second Esc, or
      // the start of a mouse report), so it goes back.
      if (more == OK) unget_wch(static_cast<wchar_t>(next));
      if (more == KEY_CODE_YES) ungetch(static_cast<int>(next));
      return Event::named(Key::esc);
    }
    switch (w) {
      case 13: case 10: return Event::named(Key::enter);
      case 9: return Event::named(Key::tab);
      case 8: case 127: return Event::named(Key::backspace);
      default: break;
    }
    // Control characters not handled above are dropped; raw mode lets them come this far.
    if (w < 32) return {};
    // The wide character is turned back into the locale's bytes for the conversion to code page
    // 437. MB_CUR_MAX is the most bytes one character can take. An event holds a single byte, so
    // anything that does not convert to exactly one gives no event.
    std::string utf8(MB_CUR_MAX, '\0');
    std::mbstate_t st{};
    const std::size_t n = std::wcrtomb(utf8.data(), static_cast<wchar_t>(w), &st);
    if (n == static_cast<std::size_t>(-1)) return {};
    utf8.resize(n);
    std::optional<std::string> pc = cp437_from_host(utf8);
    if (!pc || pc->size() != 1) return {};
    return Event::character((*pc)[0]);
  }
  void tone() override { beep(); }
  // The modes must be saved before endwin() replaces them; resume() restores this saved state.
  void suspend() override { def_prog_mode(); endwin(); }
  void resume() override {
    reset_prog_mode();
    // The child may have written anywhere, so both copies are distrusted: this one makes show()
    // draw every cell, and clearok() makes curses repaint the whole terminal.
    shown_valid_ = false;
    clearok(stdscr, TRUE);
    refresh();
  }

 private:
  void draw(int r, int c, const Cell& cell) {
    // Attribute 0x1E splits into foreground 14 and background 1. Bit 7 is left out of the
    // background and handled as blink below.
    const int fg = cell.attr & 15, bg = (cell.attr >> 4) & 7;
    attr_t a = colours_ ? COLOR_PAIR(1 + bg * 16 + fg) : A_NORMAL;
    if (!bright_colours_ && fg >= 8) a |= A_BOLD;
    if (!colours_ && bg == 7) a |= A_REVERSE;  // the light bars: menus, highlighted rows
    // The next background colour marks a focused heading (and buttons):
    // without colours it stays visible underlined.
    if (!colours_ && bg == 2) a |= A_UNDERLINE;
    if (cell.attr & 0x80) a |= A_BLINK;
    wchar_t wc[2] = {static_cast<wchar_t>(utf8_ ? cp437_code_point(cell.ch)
                                                : static_cast<char32_t>(ascii_stand_in(cell.ch))),
                     0};
    // A zero would end the string at once and leave setcchar() no character to show.
    if (wc[0] == 0) wc[0] = L' ';
    cchar_t cc;
    // setcchar() takes the colour pair as an argument of its own, so the number is drawn out of
    // the attribute again.
    setcchar(&cc, wc, a, colours_ ? static_cast<short>(PAIR_NUMBER(a)) : 0, nullptr);
    mvadd_wch(r, c, &cc);
  }
  void place_cursor() {
    if (cursor_) {
      curs_set(1);
      move(cursor_->first, cursor_->second);
    } else {
      curs_set(0);
    }
  }
  Event named(int k) {
    // Relies on f1 to f10 standing in sequence in Key: F3 is f1 + 2.
    if (k >= KEY_F(1) && k <= KEY_F(10)) return Event::named(static_cast<Key>(static_cast<int>(Key::f1) + k - KEY_F(1)));
    switch (k) {
      case KEY_ENTER: return Event::named(Key::enter);
      case KEY_BACKSPACE: return Event::named(Key::backspace);
      case KEY_BTAB: return Event::named(Key::back_tab);
      case KEY_IC: return Event::named(Key::ins);
      case KEY_DC: return Event::named(Key::del);
      case KEY_HOME: return Event::named(Key::home);
      case KEY_END: return Event::named(Key::end);
      case KEY_PPAGE: return Event::named(Key::page_up);
      case KEY_NPAGE: return Event::named(Key::page_down);
      case KEY_UP: return Event::named(Key::up);
      case KEY_DOWN: return Event::named(Key::down);
      case KEY_LEFT: return Event::named(Key::left);
      case KEY_RIGHT: return Event::named(Key::right);
      case KEY_RESIZE: shown_valid_ = false; return {EventKind::resize};
      case KEY_MOUSE: {
        MEVENT m{};
        if (getmouse(&m) != OK) return {};
        const bool left = (m.bstate & (BUTTON1_CLICKED | BUTTON1_PRESSED)) != 0;
        const bool right = (m.bstate & (BUTTON3_CLICKED | BUTTON3_PRESSED)) != 0;
        if (!left && !right) return {};
        // Movement and release reports were dropped above; when both buttons are set, left wins.
        return Event::click(left, m.y, m.x);
      }
      default: return {};
    }
  }

  // The terminal hung up or its input reached its end.
  static bool terminal_gone() {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    // Polls without waiting. No report and a failed poll both count as still connected, and so
    // does input that is merely ready.
    if (poll(&p, 1, 0) <= 0) return false;
    return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
  }

  CellBuffer shown_;
  bool shown_valid_ = false;
  bool colours_ = false;
  bool bright_colours_ = false;
  bool utf8_ = true;
  bool input_closed_ = false;
  std::optional<std::pair<int, int>> cursor_;
};

}  // namespace

std::unique_ptr<Screen> open_terminal_screen() {
  // Either one being redirected is enough to refuse, and this is tested first because the
  // constructor changes the terminal's modes at once.
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return nullptr;
  return std::make_unique<TerminalScreen>();
}

}  // namespace platform::term
