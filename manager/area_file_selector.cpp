/*
 * Shows the download areas in one column and, once an area is entered, its files beside them. The
 * file_focus_ flag decides which column gets keys and clicks and whether file commands are passed
 * on. focus_files loads the list, keeps a copy of the area in area_ and enables the commands;
 * focus_areas undoes this. The file list and the current file live in the shared ManagerState,
 * where track_cursor records the highlighted file for other code to use.
 */
#include "manager/area_file_selector.h"

#include "bbslists/file_list.h"
#include "database/record_io.h"
#include "database/utilpak.h"
#include "manager/list_rows.h"
#include "manager/panes.h"

namespace manager {

namespace ui = platform::ui;

namespace {

// The columns and first row are for drawing, and the two places are for clicks. They must stay in
// step, or a click would select a different row from the one shown.
constexpr int kAreaColumn = 2, kFileColumn = 9, kFirstRow = 3;
constexpr ListPlace kAreaPlace{kFirstRow, 2, 5, 6};
constexpr ListPlace kFilePlace{kFirstRow, 10, 21, 24};

}  // namespace

TAreaFileSelector::TAreaFileSelector(ManagerServices& app) : SelectorWindow(app, "DnLoad Selector", ListMode::downloads) {
  // Paired with browsing_window_closed in on_close, so neither call can be dropped alone.
  app_.browsing_window_opened();
  app_.flush_record_files();
}

void TAreaFileSelector::on_close() {
  app_.browsing_window_closed();
  app_.disable_commands(file_commands());
}

database::AREADATATYPE TAreaFileSelector::highlighted_area() const {
  const AreaPickList& areas = state_.download_areas;
  database::AREADATATYPE area;
  // There is no test for an empty list, so a caller must be sure that an area is highlighted.
  // focus_files calls this only after files were found in the area.
  database::get_record(state_.db.areas, areas.entries[static_cast<std::size_t>(areas.cursor.index)].record, area);
  return area;
}

void TAreaFileSelector::track_cursor() {
  const FilePicks& files = state_.files;
  // With the focus on the areas there is no current file, and an empty list has no entry to index.
  if (!file_focus_ || files.cursor.empty()) return;
  const std::int32_t i = files.cursor.index;
  state_.current.set(files.entries[static_cast<std::size_t>(i)].record, file_at(files, i), area_.PATH);
  state_.current.area = area_;
}

// The heading (green while the areas have the keys) and its rule, the area
// column with its pane, and once the focus moved there the area's files with
// the file pane over the lower half of the area pane.
void TAreaFileSelector::draw_rows(ui::Surface& s) const {
  ui::text_row(s, "Area", 2, 1, 4, file_focus_ ? kSelectorRow : kFocusedHeading);
  std::string rule(75, '\xCD');
  rule.replace(0, 3, "   ");
  // The string starts at column 2, so subtracting 2 turns column 6 into string position 4, just
  // right of the three blanks.
  rule[6 - 2] = '\xD8';
  ui::text_row(s, rule, 2, 2, 75, kSelectorRow);
  draw_area_column(s);
  if (file_focus_) draw_file_list(s);
}

void TAreaFileSelector::draw_area_column(ui::Surface& s) const {
  // The pane callback ignores its index, because highlighted_area reads the same cursor that the
  // rows are drawn from.
  draw_area_rows(s, state_.download_areas, {kAreaColumn, kFirstRow, 5, 5, kSelectorRow, kHighlightRow},
                 [&](std::int32_t) { draw_area_pane(s, highlighted_area(), kSelectorRow); });
}

void TAreaFileSelector::draw_file_list(ui::Surface& s) const {
  const FilePicks& files = state_.files;
  const auto pane = [&](std::int32_t index) {
    draw_file_pane(s, index + 1, file_at(files, index), state_.db.descs, kSelectorRow);
  };
  draw_file_rows(s, state_.db.files, files, {kFileColumn, kFirstRow, 16, 15, kSelectorRow, kHighlightRow}, true,
                 pane);
}

// The position is the index in the list of download areas, not a record number. The new entries
// replace the whole previous list.
void load_area_files(ManagerServices& app, std::int32_t position, FilePicks& list) {
  bbslists::Session s = app.session();
  bbslists::FileList loaded;
  bbslists::LOADAREAFILES(s, bbslists::AreaKind::download, position, loaded);
  std::vector<bbslists::UploadEntry> entries;
  entries.reserve(loaded.records.size());
  for (std::int32_t r : loaded.records) {
    database::FILEDATATYPE f;
    database::get_record(app.state().db.files, r, f);
    // The first letter of the name is stored with the entry, with a blank standing in for an empty
    // name.
    entries.push_back({r, ' ', f.FILENAM.empty() ? ' ' : f.FILENAM[0]});
  }
  list.assign(std::move(entries));
}

bool TAreaFileSelector::focus_files() {
  // The list has to be loaded before the focus moves, since only then is it known whether the area
  // has files. If it has none, the focus stays on the areas.
  load_area_files(app_, state_.download_areas.cursor.index, state_.files);
  if (state_.files.cursor.empty()) {
    app_.inform("**** This File Area is Empty ****");
    return false;
  }
  // area_ is filled before file_focus_ is set, because track_cursor combines it with the
  // highlighted file as soon as the flag is on.
  area_ = highlighted_area();
  file_focus_ = true;
  enable_file_group(file_commands());
  return true;
}

void TAreaFileSelector::focus_areas() {
  // The current path and the list are cleared together, so no file of the area just left stays
  // selected.
  state_.current.clear_path();
  state_.files.clear();
  file_focus_ = false;
  app_.disable_commands(file_commands());
}

void TAreaFileSelector::on_key(const ui::Event& e) {
  if (!file_focus_) {
    if (e.key.key == ui::Key::enter) {
      focus_files();
    } else if (!navigation_key(e, state_.download_areas.cursor)) {
      // Letters are tried only after the navigation keys, and they match on the first character of
      // the area key.
      letter_key(e, state_.download_areas.cursor, [&](std::int32_t i) {
        const std::string& key = state_.download_areas.entries[static_cast<std::size_t>(i)].key;
        return key.empty() ? ' ' : key[0];
      });
    }
    return;
  }
  FilePicks& files = state_.files;
  if (e.key.key == ui::Key::enter) {
    on_command(cm::kFileManager);
  } else if (e.key.key == ui::Key::left) {
    focus_areas();
  } else if (e.key.key == ui::Key::character && e.key.ch == ' ') {
    files.toggle_tag();
  } else if (!navigation_key(e, files.cursor)) {
    letter_key(e, files.cursor, [&](std::int32_t i) { return files.first(i); });
  }
}

void TAreaFileSelector::on_click(ui::Point p, bool right) {
  // A right click tags the highlighted file, not the one under the pointer, and does not move the
  // cursor.
  if (right && file_focus_) {
    state_.files.toggle_tag();
    return;
  }
  // A click in the other column first moves the focus. The same click then goes on to the list
  // that has the focus, so the operator need not click twice.
  if (file_focus_ && p.x >= 2 && p.x <= 3) {
    focus_areas();
  } else if (!file_focus_ && p.x >= 10 && p.x <= 80) {
    focus_files();
  }
  if (file_focus_) {
    list_click(p, state_.files.cursor, kFilePlace);
    return;
  }
  // The area column moves only while it has the focus: the file list
  // shown must stay the highlighted area's.
  list_click(p, state_.download_areas.cursor, kAreaPlace);
}

void TAreaFileSelector::on_command(Command c) {
  // With the focus on the areas no file is chosen, so only kDropToDos gets through.
  if (!file_focus_ && c != cm::kDropToDos) return;
  file_command(c, state_.files);
  if (file_focus_ && state_.files.cursor.empty()) focus_areas();  // the area's last file went
}

}  // namespace manager
