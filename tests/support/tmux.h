#pragma once
// A program run in a tmux pane of its own (a private tmux server, 80 x 25
// by default, TERM=tmux-256color, LC_ALL=C.UTF-8), so that tests can type
// at a real terminal back end and read what it shows.

#include <optional>
#include <string>
#include <vector>

namespace testing_support {

class TmuxPane {
 public:
  // `command` is a shell command line; it runs in `directory`.
  TmuxPane(const std::string& command, const std::string& directory, int columns = 80, int rows = 25);
  ~TmuxPane();
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  // Keys by tmux's names ("F2", "Enter", "M-x", "Escape", "Tab").
  void keys(const std::vector<std::string>& names);
  // Text typed as it stands.
  void type(const std::string& text);
  // Clicks the left (or right) button at a cell, counted from 0.
  void click(int row, int column, bool right = false);
  void resize(int columns, int rows);
  // Sends the program a signal (SIGHUP, SIGTERM).
  void signal_program(int signal_number);

  // The pane's rows as UTF-8 text.
  std::string capture() const;
  // Waits until `text` is shown (true) or `timeout_ms` has passed.
  bool wait_for(const std::string& text, int timeout_ms = 5000) const;
  // Waits until `text` is no longer shown.
  bool wait_until_gone(const std::string& text, int timeout_ms = 5000) const;
  // The program's exit status once it has ended, within `timeout_ms`.
  std::optional<int> wait_for_exit(int timeout_ms = 5000) const;
  // The common ending of a scenario: the program's quit keys (Alt-X by
  // default) typed, then its exit status as wait_for_exit gives it.
  std::optional<int> quit(const std::vector<std::string>& quit_keys = {"M-x"}, int timeout_ms = 5000);

 private:
  std::string tmux(const std::string& args) const;
  std::string socket_;
  std::string config_;
  std::string status_;
  std::string pid_file_;
};

// The text quoted as one word for /bin/sh.
std::string shell_word(const std::string& text);

}  // namespace testing_support
