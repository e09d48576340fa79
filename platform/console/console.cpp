#include "platform/console/console.h"

#include <cassert>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/base/cp437.h"

namespace platform::console {
namespace {

void put(std::string_view bytes) { std::fwrite(bytes.data(), 1, bytes.size(), stdout); }

// After a carriage return, "erase to the end of the line".
constexpr std::string_view kEraseToEnd = "\x1b[K";

// Whether a passing line stands on the screen (one process, one screen).
bool g_passing_shown = false;

}  // namespace

bool output_is_terminal() { return isatty(STDOUT_FILENO) == 1; }
bool input_is_terminal() { return isatty(STDIN_FILENO) == 1; }

void write(std::string_view cp437_text) {
  erase_passing_line();
  put(output_is_terminal() ? cp437_to_utf8(cp437_text) : std::string(cp437_text));
}

void write_line(std::string_view cp437_text) {
  write(cp437_text);
  put("\n");
  std::fflush(stdout);
}

void write_bytes(std::string_view bytes) { put(bytes); }

void write_error_line(std::string_view text) {
  erase_passing_line();
  std::fflush(stdout);
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
}

void show_passing_line(std::string_view cp437_text) {
  assert(output_is_terminal());
  put("\r" + cp437_to_utf8(cp437_text) + std::string(kEraseToEnd));
  std::fflush(stdout);
  g_passing_shown = true;
}

void erase_passing_line() {
  if (!g_passing_shown) return;
  g_passing_shown = false;
  put("\r" + std::string(kEraseToEnd));
}

void move_cursor(int row, int column) {
  put("\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H");
}

void write_at(int row, int column, std::string_view cp437_text) {
  assert(output_is_terminal());
  move_cursor(row, column);
  put(cp437_to_utf8(cp437_text));
}

void clear_line(int row) {
  move_cursor(row, 1);
  put("\x1b[0m\x1b[2K");
}

void set_white_on_black() { put("\x1b[0;37;40m"); }
void reset_attributes() { put("\x1b[0m"); }
void beep() { put("\a"); }

void clear_screen() {
  if (output_is_terminal()) put("\x1b[0m\x1b[2J\x1b[H");
}
void flush() { std::fflush(stdout); }

namespace {

// The settings a key read found, put back by a terminating signal that
// comes while the read has echo and line editing off (a Ctrl-C at a
// prompt): the sysop's shell must get its terminal back as it was.
termios g_key_saved{};
volatile sig_atomic_t g_key_raw = 0;

void restore_and_end(int sig) {
  if (g_key_raw) tcsetattr(STDIN_FILENO, TCSANOW, &g_key_saved);
  signal(sig, SIG_DFL);
  raise(sig);
}

// Only signals that would end the program anyway: one the program was told
// to ignore stays ignored.
void guard_key_reads() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) {
    struct sigaction now {};
    if (sigaction(sig, nullptr, &now) == 0 && now.sa_handler == SIG_DFL) signal(sig, restore_and_end);
  }
}

std::optional<char> read_byte() {
  char c;
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n == 1) return c;
    if (n < 0 && errno == EINTR) continue;
    return std::nullopt;
  }
}

}  // namespace

std::optional<char> read_key() {
  flush();
  termios saved{};
  const bool tty = input_is_terminal() && tcgetattr(STDIN_FILENO, &saved) == 0;
  if (tty) {
    guard_key_reads();
    g_key_saved = saved;
    g_key_raw = 1;
    termios raw = saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  std::optional<char> c = read_byte();
  if (tty) {
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    g_key_raw = 0;
  }
  // A terminal's Enter is a line feed; the program asks for a carriage return.
  if (c == '\n') c = '\r';
  return c;
}

std::optional<std::string> read_line() {
  flush();
  std::string line;
  for (;;) {
    std::optional<char> c = read_byte();
    if (!c) {
      if (line.empty()) return std::nullopt;
      break;
    }
    if (*c == '\n') break;
    if (line.size() < 255) line.push_back(*c);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

void wait_key() {
  assert(input_is_terminal());
  (void)read_key();
}

}  // namespace platform::console
