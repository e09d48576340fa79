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
  if (e.what != ui::What::key && e.what != ui::What::mouse && e.what != ui::What::command) return;
  Redraw redraw = Redraw::focused;
  switch (e.what) {
    case ui::What::key: redraw = on_key(e); break;
    case ui::What::mouse: on_click(to_local(e.where), e.right_button); break;
    default: redraw = on_command(e.command); break;
  }
  if (owner() != nullptr) {  // still open
    if (redraw == Redraw::whole) {
      draw_whole();
    } else {
      draw_focused();
    }
  }
  e.clear();
}

void SelectorWindow::close() {
  on_close();
  app_.REOPENDATAFILES();
  Window::close();
}

database::FILEDATATYPE SelectorWindow::file_at(const FilePicks& list, std::int32_t i) {
  database::FILEDATATYPE f;
  database::get_record(state_.db.files, list.entries[static_cast<std::size_t>(i)].record, f);
  return f;
}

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

Redraw SelectorWindow::file_command(Command c, FilePicks& list) {
  const bool uploads = mode_ == ListMode::uploads;
  const auto picked = [&](AreaPick picker_mode) {
    TAreaPicker picker(state_, picker_mode, &state_.current.file);
    const std::optional<AreaEntry> area = picker.pick(app_);
    return area ? run_operation(c, list, &*area).redraw : Redraw::focused;
  };
  switch (c) {
    case cm::kDropToDos:
      // The shell had the screen.
      app_.RUNSHELL('P', "");
      return Redraw::whole;
    case cm::kMove:
      if (!uploads || !state_.download_areas.entries.empty()) return picked(AreaPick::download);
      return Redraw::focused;
    case cm::kRecompress:
      if (!has_backup_copy()) run_operation(c, list);
      return Redraw::whole;
    case cm::kKillFile:
      if (uploads) {
        if (app_.ask_information("Delete " + state_.current.path) && !state_.download_areas.entries.empty()) {
          run_operation(c, list);
        }
        return Redraw::whole;
      }
      if (app_.ask_information("Remove " + state_.current.path + " from the System")) {
        return run_operation(c, list).redraw;
      }
      return Redraw::focused;
    case cm::kNameChange:
      if (uploads || !has_backup_copy()) return run_operation(c, list).redraw;
      return Redraw::focused;
    case cm::kTakeOffline:
      if (app_.confirm("Erase OnLine copy of " + state_.current.path)) return run_operation(c, list).redraw;
      return Redraw::focused;
    case cm::kAddToReferenceList:
      if (!state_.reference_areas.entries.empty()) return picked(AreaPick::add_reference);
      return Redraw::focused;
    case cm::kCutFromReferenceList:
      if (!state_.current.file.AREAKEY[1].empty()) return picked(AreaPick::remove_reference);
      return Redraw::focused;
    case cm::kDescribeFromDiz:  // the uploads' own command
      if (uploads) return run_operation(c, list).redraw;
      return Redraw::focused;
    default:
      if (!file_commands().contains(c)) return Redraw::focused;
      return run_operation(c, list).redraw;
  }
}

}  // namespace manager
