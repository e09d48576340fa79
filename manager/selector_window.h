#pragma once
// What the three selector windows share: a full-desktop window that handles
// every event completely, makes the highlighted entry the current file and
// consumes the event; its lists and panes drawn from the lists and cursors
// each time the window is drawn; the file commands' own steps before their
// operation; the command groups switched on opening and closing.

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
  // The highlighted entry becomes the current file (what the file commands
  // work on); an emptied list switches its commands off.
  virtual void track_cursor() = 0;

 protected:
  // Keys, clicks and commands of the window; the event is consumed after
  // and the cursor tracked.
  virtual void on_key(const platform::ui::Event& e) = 0;
  virtual void on_click(platform::ui::Point local, bool right) = 0;
  virtual void on_command(Command c) = 0;
  // The lists and panes inside the frame, from the state alone.
  virtual void draw_rows(platform::ui::Surface& s) const = 0;
  void draw_background(platform::ui::Surface& s) const override;
  // Puts the command groups back and closes the record files.
  virtual void on_close() = 0;

  // The file commands' steps that belong to the selector, then the
  // operation.
  void file_command(Command c, FilePicks& list);
  void enable_file_group(const CommandSet& group);
  // The file record of entry `i`.
  database::FILEDATATYPE file_at(const FilePicks& list, std::int32_t i) const;

  // The operation of a file command, when the manager has it.
  OperationAnswer run_operation(Command c, FilePicks& list, const AreaEntry* picked = nullptr);

  ManagerServices& app_;
  ManagerState& state_;
  ListMode mode_;  // what the operations receive

 private:
  bool has_backup_copy();
};

}  // namespace manager
