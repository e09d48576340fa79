#pragma once
// What the four selector windows share: a full-desktop window that handles
// every event completely, then redraws (the whole window when the event
// asked for it, else its list and pane) and consumes the event; the file
// commands' own steps before their operation; the command groups switched
// on opening and closing.

#include <string>

#include "manager/file_operations.h"
#include "manager/file_picks.h"
#include "manager/list_colours.h"
#include "manager/list_input.h"
#include "manager/list_mode.h"
#include "manager/manager_services.h"
#include "platform/ui/window.h"

namespace manager {

class SelectorWindow : public platform::ui::Window {
 public:
  SelectorWindow(ManagerServices& app, std::string window_title, ListMode mode);

  void handle_event(platform::ui::Event& e) override;
  void close() override;
  // Draws every line of the window afresh.
  virtual void draw_whole() = 0;

 protected:
  // Keys, clicks and commands of the window; the event is consumed after,
  // and the window drawn again as the answer says (a click moves a cursor
  // only: the focused list).
  virtual Redraw on_key(const platform::ui::Event& e) = 0;
  virtual void on_click(platform::ui::Point local, bool right) = 0;
  virtual Redraw on_command(Command c) = 0;
  // The focused list and its pane.
  virtual void draw_focused() = 0;
  // Puts the command groups back and closes the record files.
  virtual void on_close() = 0;

  // The file commands' steps that belong to the selector, then the
  // operation; how much is to be drawn again.
  Redraw file_command(Command c, FilePicks& list);
  void enable_file_group(const CommandSet& group);
  // The file record of entry `i`.
  database::FILEDATATYPE file_at(const FilePicks& list, std::int32_t i);

  // The operation of a file command, when the manager has it.
  OperationAnswer run_operation(Command c, FilePicks& list, const AreaEntry* picked = nullptr);

  ManagerServices& app_;
  ManagerState& state_;
  ListMode mode_;  // what the operations receive

 private:
  bool has_backup_copy();
};

}  // namespace manager
