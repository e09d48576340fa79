#pragma once
// The application: menu bar on row 0, desktop on rows 1 to 23, status line
// on row 24. It owns the event loop: it shows the screen, takes the next
// event from the screen back end (keys pass the status line first), hands
// it to the modal view (itself, or the dialog that exec_view runs), and
// between events runs its idle step.

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "platform/term/screen.h"
#include "platform/ui/desktop.h"
#include "platform/ui/group.h"
#include "platform/ui/menu.h"
#include "platform/ui/status_line.h"

namespace platform::ui {

class Window;

class Application : public Group {
 public:
  explicit Application(term::Screen& screen);
  ~Application() override;

  void set_menu_bar(std::vector<Menu> menus);
  void set_status_line(std::vector<StatusItem> items);
  Desktop& desktop() { return *desktop_; }
  MenuBar* menu_bar() const { return menu_bar_; }
  StatusLine* status_line() const { return status_line_; }

  // Runs until the quit command (or the end of input); returns kQuit.
  Command run();
  // Runs a window (a dialog) modally on the desktop; the command that
  // ended it. The end of input ends it as cancelled.
  Command exec_view(Window& w);
  void end_modal(Command c);

  // Takes one event and hands it to the modal view; false at end of input.
  bool handle_next();
  // The next event; false when no event can come any more.
  bool get_event(Event& e);
  void put_event(const Event& e) { pending_.push_back(e); }
  // True when a key is waiting to be read; it stays queued for get_event.
  bool key_waiting();

  bool command_enabled(Command c) const { return !disabled_.contains(c); }
  void enable_commands(const CommandSet& set);
  void disable_commands(const CommandSet& set);
  void enable_command(Command c) { enable_commands({c}); }
  void disable_command(Command c) { disable_commands({c}); }

  // Draws every view into the cells and lets the back end show the change.
  void show();
  const term::CellBuffer& cells() const { return cells_; }
  term::Screen& screen() { return screen_; }
  void tone() { screen_.tone(); }
  // Around a child process that uses the terminal.
  void suspend() { screen_.suspend(); }
  void resume();

  // Runs between events, after the framework's own idle step.
  std::function<void()> idle_hook;
  // Windows closed during an event are destroyed when it is done.
  void dispose_later(std::unique_ptr<View> v) { disposed_.push_back(std::move(v)); }

  void handle_event(Event& e) override;
  const Palette& palette() const override { return application_palette(); }

 protected:
  // The idle step: tells every view that the enabled commands changed, when
  // they did, then runs idle_hook.
  virtual void idle();

 private:
  struct ModalRun {
    View* view;
    Command result = commands::kNone;
    bool ended = false;
  };
  Command run_modal(View& v);
  void place_caret();

  term::Screen& screen_;
  term::CellBuffer cells_;
  Desktop* desktop_ = nullptr;
  MenuBar* menu_bar_ = nullptr;
  StatusLine* status_line_ = nullptr;
  CommandSet disabled_;
  bool commands_changed_ = false;
  std::deque<Event> pending_;
  std::vector<ModalRun> modal_;
  std::vector<std::unique_ptr<View>> disposed_;
};

}  // namespace platform::ui
