/*
 * Drives a program in a terminal by running tmux commands through the shell and collecting what
 * they print. Each pane object has its own tmux server, and its socket name also names three files
 * in /tmp: the server's settings, the program's process number and its exit status. Input goes in
 * through send-keys, the wait functions poll the captured screen, and the program's end is learnt
 * from the status file.
 */
#include "tests/support/tmux.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace testing_support {
namespace {

// Reads to the end of the output before pclose. The command's exit status is dropped, so a failed
// command shows up just as whatever it printed.
std::string run(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) throw std::runtime_error("cannot run " + command);
  char buf[4096];
  std::size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

std::string shell_word(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      // A quote cannot stand inside single quotes, so the word is closed, an escaped quote added
      // and the word reopened: it's becomes 'it'\''s'.
      out += "'\\''";
    } else {
      out.push_back(c);
    }
  }
  return out + "'";
}

TmuxPane::TmuxPane(const std::string& command, const std::string& directory, int columns, int rows) {
  // The process number and the object's address keep panes that live at the same time apart, also
  // across test programs running in parallel.
  socket_ = "kavo-test-" + std::to_string(getpid()) + "-" + std::to_string(reinterpret_cast<std::uintptr_t>(this));
  config_ = "/tmp/" + socket_ + ".conf";
  // The temporary stream closes at the end of this statement, so the settings are on disk before
  // tmux starts. They keep the last screen readable after the program ends, give every row to the
  // program and stop tmux from holding back an Escape.
  std::ofstream(config_) << "set -g remain-on-exit on\nset -g status off\nset -g escape-time 0\n";
  status_ = "/tmp/" + socket_ + ".status";
  pid_file_ = "/tmp/" + socket_ + ".pid";
  std::remove(status_.c_str());
  // The program runs in a shell of its own that notes its process number
  // first; the outer shell writes the exit status down, as tmux does not
  // always keep it.
  const std::string program =
      "echo $$ > " + shell_word(pid_file_) + "; exec env TERM=tmux-256color LC_ALL=C.UTF-8 " + command;
  // exec keeps the process number just noted, so signals reach the program and not a shell around
  // it. The program text is quoted here for sh, and the whole line once more below for the shell
  // that starts tmux. If cd fails, its status is what gets written.
  const std::string inner =
      "cd " + shell_word(directory) + " && sh -c " + shell_word(program) + "; echo $? > " + shell_word(status_);
  tmux("new-session -d -s t -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " " + shell_word(inner));
}

TmuxPane::~TmuxPane() {
  tmux("kill-server");
  std::remove(config_.c_str());
  std::remove(status_.c_str());
  std::remove(pid_file_.c_str());
}

std::string TmuxPane::tmux(const std::string& args) const {
  return run("tmux -L " + socket_ + " -f " + config_ + " " + args + " 2>/dev/null");
}

void TmuxPane::keys(const std::vector<std::string>& names) {
  for (const std::string& k : names) {
    tmux("send-keys -t t " + shell_word(k));
    pause_ms(30);  // one key per read, as a person types
  }
}

// With -l the text goes in literally; otherwise a word such as Enter would be taken for a key
// name.
void TmuxPane::type(const std::string& text) { tmux("send-keys -t t -l " + shell_word(text)); }

void TmuxPane::click(int row, int column, bool right) {
  // The X10 mouse report the terminal description names: ESC [ M, then
  // button, column and row, each plus 32 (cells from 1); a press, then the
  // release (button 3).
  const auto report = [&](int button) {
    // A left press at row 4, column 9 sends the values 32, 42 and 37. In 80 columns the largest
    // column value is 33 + 79 = 112, still plain ASCII.
    return std::string("\x1b[M") + static_cast<char>(32 + button) + static_cast<char>(33 + column) +
           static_cast<char>(33 + row);
  };
  tmux("send-keys -t t -l " + shell_word(report(right ? 2 : 0) + report(3)));
}

void TmuxPane::signal_program(int signal_number) {
  std::ifstream in(pid_file_);
  int pid = 0;
  // A missing or empty file sends nothing. Zero and negative numbers are refused because kill
  // would take them as process groups.
  if (in >> pid && pid > 0) kill(pid, signal_number);
}

void TmuxPane::resize(int columns, int rows) {
  tmux("resize-window -t t -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

std::string TmuxPane::capture() const { return tmux("capture-pane -p -t t"); }

bool TmuxPane::wait_for(const std::string& text, int timeout_ms) const {
  // Looks at least once, even with a timeout of 0. Just the pauses are counted, so slow tmux calls
  // make the real wait longer.
  for (int waited = 0; waited <= timeout_ms; waited += 50) {
    if (capture().find(text) != std::string::npos) return true;
    pause_ms(50);
  }
  return false;
}

bool TmuxPane::wait_until_gone(const std::string& text, int timeout_ms) const {
  for (int waited = 0; waited <= timeout_ms; waited += 50) {
    if (capture().find(text) == std::string::npos) return true;
    pause_ms(50);
  }
  return false;
}

std::optional<int> TmuxPane::quit(const std::vector<std::string>& quit_keys, int timeout_ms) {
  keys(quit_keys);
  return wait_for_exit(timeout_ms);
}

std::optional<int> TmuxPane::wait_for_exit(int timeout_ms) const {
  for (int waited = 0; waited <= timeout_ms; waited += 50) {
    std::ifstream in(status_);
    int status = 0;
    // The shell creates the file before echo fills it, so an empty file fails to parse and is
    // tried again.
    if (in >> status) return status;
    pause_ms(50);
  }
  return std::nullopt;
}

}  // namespace testing_support
