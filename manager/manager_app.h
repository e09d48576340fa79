#pragma once
// TManagerApp: the manager's application object. Its menus and status
// line issue the commands; it dispatches those that need no highlighted
// file, opens the database once both configured directories exist, and
// keeps the area and upload lists the windows show. Its operations,
// dialogs and windows see it through ManagerServices.

#include <memory>
#include <string>
#include <string_view>

#include "bbslists/session.h"
#include "database/group_commit.h"
#include "manager/commands.h"
#include "manager/manager_services.h"
#include "manager/manager_state.h"
#include "manager/working_progress.h"
#include "platform/clock/clock_object.h"
#include "platform/floppy/backup_drive.h"
#include "platform/ui/application.h"
#include "platform/ui/dialog.h"
#include "platform/ui/static_text.h"

namespace manager {

class FileOperations;
using platform::ui::Event;

class TManagerApp : public platform::ui::Application, public ManagerServices {
 public:
  TManagerApp(platform::term::Screen& screen, ManagerState& state, platform::Clock& clock);
  ~TManagerApp() override;

  // After LOADCONFIG: the commands of the first state, the run's defaults,
  // OPENDATABASE.
  void start();
  // Closes the record files when the database is open, and clears the
  // in-work mark set when it was opened.
  void shut_down();

  void handle_event(Event& e) override;

  void OPENDATABASE();
  // Once the record files are open: repairs what an unclean stop left
  // (behind the working notice), then marks the database as in work until
  // shut_down. The caller holds the database lock.
  void begin_database_work();
  bool CHECKDIR(std::string_view path) override;
  void SAVECONFIG();
  void REOPENDATAFILES() override;
  void SHOWWORKING() override;
  void HIDEWORKING() override;
  // A line of progress in the working notice, while it shows.
  void show_working_progress(std::string_view text);
  // Mode 'P': the interactive shell with the changed prompt; mode 'N': a
  // command ("/c " + command line) with the environment as it is, in
  // `working_dir` (a host path; empty: the program directory). The manager
  // itself stays in the program directory.
  bool RUNSHELL(char mode, std::string_view tail, const std::string& working_dir = {}) override;
  int last_exit_status() const override { return last_exit_status_; }
  // Children read /dev/null and write to `path` instead of the terminal
  // (for a run on the headless screen).
  void set_child_output(std::string path) { child_output_ = std::move(path); }
  // The confirmation asked before loading uploads or rewriting their list.
  bool transfer_guard();

  bbslists::Session session() override;
  ManagerState& state() override { return state_; }

  void error(std::string_view text) override;
  void inform(std::string_view text) override;
  bool confirm(std::string_view question) override;
  bool ask_information(std::string_view question) override;
  bool ask_warning(std::string_view question) override;
  Command exec_view(platform::ui::Window& w) override { return Application::exec_view(w); }
  bool key_waiting() override { return Application::key_waiting(); }
  void suspend() override { Application::suspend(); }

  void flush_record_files() override;

  // The operations the selectors' file commands end in; none is set until
  // they are built, and their commands stay greyed meanwhile.
  void set_file_operations(FileOperations* ops) { operations_ = ops; }
  FileOperations* file_operations() const override { return operations_; }
  CommandSet available_file_commands() const override;

  void enable_commands(const CommandSet& set) override { Application::enable_commands(set); }
  void disable_commands(const CommandSet& set) override { Application::disable_commands(set); }
  using Application::disable_command;
  using Application::enable_command;
  void browsing_window_opened() override;
  void browsing_window_closed() override;

  // The backup floppy drives (mtools unless a test gives another).
  platform::floppy::BackupDrive& backup_drive() override { return *backup_drive_; }
  void set_backup_drive(platform::floppy::BackupDrive* drive) { backup_drive_ = drive; }
  char backup_letter() const override { return state_.backup_root.empty() ? 'A' : state_.backup_root[0]; }

  void redraw_desktop() override;

  // Puts a selector window on the desktop.
  void open_window(std::unique_ptr<platform::ui::Window> w);

 private:
  bool dispatch(platform::ui::Command c);
  void load_new_uploads();
  void about();
  void write_lists(platform::ui::Command c);
  void import_all();
  void import_one();
  bool database_ready();
  void open_upload_selector();
  void open_download_selector();
  void open_not_backed_selector();
  // A session whose long job tells its progress to `told`.
  bbslists::Session session_told(WorkingProgress& told);
  WorkingProgress working_progress();

  ManagerState& state_;
  platform::Clock& clock_;
  database::GroupCommit commit_;
  std::unique_ptr<platform::ui::Dialog> working_;
  platform::ui::StaticText* working_line_ = nullptr;  // in working_, below its title
  FileOperations* operations_ = nullptr;
  int last_exit_status_ = 0;
  platform::floppy::MtoolsDrive mtools_;
  platform::floppy::BackupDrive* backup_drive_ = &mtools_;
  std::string child_output_;
};

// The environment a shell of mode 'P' gets: the variable PROMPT, when there
// is one, says that the manager waits. Nothing else changes.
std::vector<std::string> shell_environment(std::vector<std::string> env, std::string_view banner);

inline constexpr std::string_view kShellBanner = "-> You are Shelled from KAVO, Enter EXIT to return <-";

}  // namespace manager
