/*
 * Runs a fixed full-screen list window and the file commands given in it. An event goes to Window
 * first, then to on_key, on_click or on_command, after which the cursor is tracked and the event
 * used up. file_command asks what a command needs, a confirmation or an area, and passes it to
 * run_operation, which checks that it can run on the current file and hands it to the
 * application's FileOperations. The current file and the area lists are shared through the manager
 * state.
 */
#include "manager/selector_window.h"

#include "database/record_io.h"
#include "database/utilpak.h"
#include "manager/area_picker.h"
#include "manager/commands.h"

namespace manager {

namespace ui = platform::ui;

SelectorWindow::SelectorWindow(ManagerServices& app, std::string window_title, ListMode mode)
    : Window(ui::Rect(0, 0, 80, 23), std::move(window_title), 1),
      app_(app),
      state_(app.state()),
      mode_(mode) {
  flags.move = false;
}

void SelectorWindow::handle_event(ui::Event& e) {
  Window::handle_event(e);
  // Other kinds of event return uncleared; a key, click or command is cleared below even when its
  // handler ignored it.
  if (e.what != ui::What::key && e.what != ui::What::mouse && e.what != ui::What::command) return;
  switch (e.what) {
    case ui::What::key: on_key(e); break;
    case ui::What::mouse: on_click(to_local(e.where), e.right_button); break;
    default: on_command(e.command); break;
  }
  if (owner() != nullptr) track_cursor();  // still open
  e.clear();
}

void SelectorWindow::draw_background(ui::Surface& s) const {
  Window::draw_background(s);
  draw_rows(s);
}

void SelectorWindow::close() {
  on_close();
  app_.REOPENDATAFILES();
  Window::close();
}

// Reads the record from disk at each call and leaves the current file alone. The index is not
// checked, so i must be an entry of the list.
database::FILEDATATYPE SelectorWindow::file_at(const FilePicks& list, std::int32_t i) const {
  database::FILEDATATYPE f;
  database::get_record(state_.db.files, list.entries[static_cast<std::size_t>(i)].record, f);
  return f;
}

// Enables the part of the group that is also available; commands outside it are not disabled here.
void SelectorWindow::enable_file_group(const CommandSet& group) {
  CommandSet on = group;
  on.keep(app_.available_file_commands());
  app_.enable_commands(on);
}

bool SelectorWindow::has_backup_copy() {
  if (state_.current.file.BACKUPDISK < 0) return false;
  app_.error(" Delete BackUp copy First");
  return true;
}

// An empty answer means that nothing was run.
OperationAnswer SelectorWindow::run_operation(Command c, FilePicks& list, const AreaEntry* picked) {
  FileOperations* ops = app_.file_operations();
  if (ops == nullptr || !ops->available().contains(c)) return {};
  // A damaged name (a separator, "..") names no file of the directory: no
  // operation may open it.
  if (!state_.current.path_names_file) {
    app_.error("Cannot find " + state_.current.path);
    return {};
  }
  return ops->run(app_, FileCommand{c, mode_, list, picked});
}

void SelectorWindow::file_command(Command c, FilePicks& list) {
  const bool uploads = mode_ == ListMode::uploads;
  const auto picked = [&](AreaPick picker_mode) {
    TAreaPicker picker(state_, picker_mode, &state_.current.file);
    const std::optional<AreaEntry> area = picker.pick(app_);
    // The pointer leads into the local area, so it is good only during this call.
    if (area) run_operation(c, list, &*area);
  };
  switch (c) {
    case cm::kDropToDos: app_.RUNSHELL('P', ""); return;
    case cm::kMove:
      if (!uploads || !state_.download_areas.entries.empty()) picked(AreaPick::download);
      return;
    case cm::kRecompress:
      if (!has_backup_copy()) run_operation(c, list);
      return;
    case cm::kKillFile:
      if (uploads) {
        if (app_.ask_information("Delete " + state_.current.path) && !state_.download_areas.entries.empty()) {
          run_operation(c, list);
        }
      } else if (app_.ask_information("Remove " + state_.current.path + " from the System")) {
        run_operation(c, list);
      }
      return;
    case cm::kNameChange:
      if (uploads || !has_backup_copy()) run_operation(c, list);
      return;
    case cm::kTakeOffline:
      if (app_.confirm("Erase OnLine copy of " + state_.current.path)) run_operation(c, list);
      return;
    case cm::kAddToReferenceList:
      if (!state_.reference_areas.entries.empty()) picked(AreaPick::add_reference);
      return;
    case cm::kCutFromReferenceList:
      // Reference areas fill from slot 1 without gaps, so an empty slot 1 means there is none to
      // cut.
      if (!state_.current.file.AREAKEY[1].empty()) picked(AreaPick::remove_reference);
      return;
    case cm::kDescribeFromDiz:  // the uploads' own command
      if (uploads) run_operation(c, list);
      return;
    default:
      if (file_commands().contains(c)) run_operation(c, list);
      return;
  }
}

}  // namespace manager
