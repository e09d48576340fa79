#pragma once
// What the manager's file operations, dialogs and windows see of its
// application: the run's state, the message boxes and questions, the
// working notice, the shell, the backup drive, the session of the list code,
// running a view, and the commands a window turns on and off. TManagerApp
// implements it; a test can answer the questions from a list instead.

#include <string>
#include <string_view>

#include "bbslists/session.h"
#include "manager/commands.h"
#include "manager/manager_state.h"
#include "platform/floppy/backup_drive.h"
#include "platform/ui/window.h"

namespace manager {

class FileOperations;

class ManagerServices {
 public:
  virtual ManagerState& state() = 0;
  // The list code's view of the database (its group commit included).
  virtual bbslists::Session session() = 0;

  // The message boxes: error, information, confirmation (Yes proceeds), the
  // information-titled and the warning-titled Yes/No questions.
  virtual void error(std::string_view text) = 0;
  virtual void inform(std::string_view text) = 0;
  virtual bool confirm(std::string_view question) = 0;
  virtual bool ask_information(std::string_view question) = 0;
  virtual bool ask_warning(std::string_view question) = 0;
  // Runs a dialog modally; the command that ended it.
  virtual platform::ui::Command exec_view(platform::ui::Window& w) = 0;

  // The "*** WORKING ***" notice over a long step.
  virtual void SHOWWORKING() = 0;
  virtual void HIDEWORKING() = 0;
  // Whether a key waits (a long step the sysop may stop).
  virtual bool key_waiting() = 0;
  // The screen given back to the console, before a fatal stop.
  virtual void suspend() = 0;

  // Mode 'P': the interactive shell with the changed prompt; mode 'N': a
  // command ("/c " + command line) in `working_dir` (a host path; empty: the
  // program directory).
  virtual bool RUNSHELL(char mode, std::string_view tail, const std::string& working_dir = {}) = 0;
  // The exit status of the last command RUNSHELL ran.
  virtual int last_exit_status() const = 0;

  // The backup floppy drives, and the letter of the configured one.
  virtual platform::floppy::BackupDrive& backup_drive() = 0;
  virtual char backup_letter() const = 0;

  // The record files closed and opened again (after a run that changed
  // them behind the manager's back); KAVOFile.DAT and KAVODesc.DAT made
  // current on disk.
  virtual void REOPENDATAFILES() = 0;
  virtual void flush_record_files() = 0;
  // True when the directory can be listed; otherwise its error box.
  virtual bool CHECKDIR(std::string_view path) = 0;

  // The commands of the windows: on and off, and the file commands whose
  // operation exists.
  virtual void enable_commands(const CommandSet& set) = 0;
  virtual void disable_commands(const CommandSet& set) = 0;
  void enable_command(Command c) { enable_commands({c}); }
  void disable_command(Command c) { disable_commands({c}); }
  virtual FileOperations* file_operations() const = 0;
  virtual CommandSet available_file_commands() const = 0;
  // A selector, the disk viewer or the locator opened (closed): the
  // application and locator commands are off (on) meanwhile.
  virtual void browsing_window_opened() = 0;
  virtual void browsing_window_closed() = 0;
  // Draws the desktop's windows whole before a dialog opens over them.
  virtual void redraw_desktop() = 0;

 protected:
  ~ManagerServices() = default;
};

}  // namespace manager
