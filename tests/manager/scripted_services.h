#pragma once
// The manager's services with no application behind them, for tests of one
// operation: each question takes the next answer of a list (none left: No),
// each dialog the next command (none left: Cancel), and every message box
// and question is kept, in order, as "error: TEXT", "confirm: TEXT" and the
// like. Nothing is drawn and no shell runs.

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "database/group_commit.h"
#include "manager/manager_services.h"
#include "platform/clock/clock_object.h"
#include "platform/ui/commands.h"

namespace manager {

class ScriptedServices final : public ManagerServices {
 public:
  explicit ScriptedServices(ManagerState& state) : state_(state), commit_(clock_) {}

  std::deque<bool> answers;
  std::deque<platform::ui::Command> dialogs;
  std::vector<std::string> said;
  platform::floppy::BackupDrive* drive = nullptr;

  ManagerState& state() override { return state_; }
  bbslists::Session session() override {
    bbslists::Session s{state_.program_dir, state_.config, state_.db, state_.areas, commit_};
    s.caller = bbslists::Caller::manager;
    return s;
  }
  void error(std::string_view text) override { said.push_back("error: " + std::string(text)); }
  void inform(std::string_view text) override { said.push_back("inform: " + std::string(text)); }
  bool confirm(std::string_view question) override { return answer("confirm: ", question); }
  bool ask_information(std::string_view question) override { return answer("ask: ", question); }
  bool ask_warning(std::string_view question) override { return answer("warn: ", question); }
  platform::ui::Command exec_view(platform::ui::Window&) override {
    if (dialogs.empty()) return platform::ui::commands::kCancel;
    const platform::ui::Command c = dialogs.front();
    dialogs.pop_front();
    return c;
  }
  void SHOWWORKING() override { ++working_shown; }
  void HIDEWORKING() override {}
  bool key_waiting() override { return false; }
  void suspend() override {}
  bool RUNSHELL(char, std::string_view tail, const std::string&) override {
    said.push_back("shell: " + std::string(tail));
    return false;
  }
  int last_exit_status() const override { return 0; }
  platform::floppy::BackupDrive& backup_drive() override { return *drive; }
  char backup_letter() const override { return 'A'; }
  void REOPENDATAFILES() override {}
  void flush_record_files() override {}
  bool CHECKDIR(std::string_view) override { return true; }
  void enable_commands(const CommandSet&) override {}
  void disable_commands(const CommandSet&) override {}
  FileOperations* file_operations() const override { return nullptr; }
  CommandSet available_file_commands() const override { return {}; }
  void browsing_window_opened() override {}
  void browsing_window_closed() override {}
  void redraw_desktop() override {}

  int working_shown = 0;

 private:
  bool answer(std::string_view kind, std::string_view question) {
    said.push_back(std::string(kind) + std::string(question));
    if (answers.empty()) return false;
    const bool yes = answers.front();
    answers.pop_front();
    return yes;
  }

  ManagerState& state_;
  platform::FakeClock clock_{platform::LocalDateTime{}};
  database::GroupCommit commit_;
};

}  // namespace manager
