/*
 * Shows a list of areas in a modal dialog and gives back the one under the cursor when Ok ends it.
 * The constructor fills the list for the chosen mode and nothing refills it later. Drawing, keys,
 * clicks and the final choice all work on that one list and its cursor, so an empty list is tested
 * for before the cursor is used as an index.
 */
#include "manager/area_picker.h"

#include "manager/list_colours.h"
#include "manager/list_input.h"
#include "manager/list_rows.h"
#include "manager/pane_lines.h"

#include "database/record_io.h"
#include "database/utilpak.h"
#include "platform/ui/button.h"
#include "platform/ui/message_box.h"

namespace manager {
namespace {

namespace ui = platform::ui;

constexpr int kListColumn = 2, kListWidth = 5, kInfoColumn = 8, kInfoWidth = 36;

std::string title_of(AreaPick mode) {
  if (mode == AreaPick::add_reference) return "Reference Area Selector";
  if (mode == AreaPick::remove_reference) return "Remove Reference Selector";
  return "Area Selector";
}

}  // namespace

TAreaPicker::TAreaPicker(ManagerState& state, AreaPick mode, const database::FILEDATATYPE* file)
    : Dialog(ui::Rect(30, 1, 75, 22), title_of(mode)), state_(state), mode_(mode), file_(file) {
  insert(std::make_unique<ui::Button>(ui::Rect(12, 10, 22, 12), "~O~k", ui::commands::kOk, true));
  insert(std::make_unique<ui::Button>(ui::Rect(30, 10, 40, 12), "~C~ancel", ui::commands::kCancel));
  fill_list();
}

void TAreaPicker::fill_list() {
  if (mode_ == AreaPick::add_reference) {
    list_.entries = state_.reference_areas.entries;
  } else if (mode_ == AreaPick::remove_reference) {
    list_.entries.clear();
    // Slot 0 is passed over. Slots "A", "" and "C" therefore list C alone. A key that matches no
    // known area adds nothing, and a null file leaves the list empty.
    for (std::size_t slot = 1; file_ && slot < file_->AREAKEY.size(); ++slot) {
      const std::string& key = file_->AREAKEY[slot];
      if (key.empty()) continue;
      for (const AreaEntry& a : state_.all_areas.entries) {
        if (a.key == key) list_.entries.push_back(a);
      }
    }
  } else {
    list_.entries = state_.download_areas.entries;
  }
  list_.cursor.reset(static_cast<std::int32_t>(list_.entries.size()));
}

std::optional<AreaEntry> TAreaPicker::pick(ManagerServices& app) {
  // The box does not end the call. The dialog still runs on an empty list, and the test below then
  // makes even Ok return nothing, as there is no entry under the cursor.
  if (list_.entries.empty()) {
    app.error(" First Assign in Configuration");
  }
  if (app.exec_view(*this) != ui::commands::kOk || list_.entries.empty()) return std::nullopt;
  return list_.entries[static_cast<std::size_t>(list_.cursor.index)];
}

void TAreaPicker::draw_background(ui::Surface& s) const {
  Dialog::draw_background(s);
  if (file_ && mode_ != AreaPick::import) {
    ui::text_row(s, "File " + database::TRIMR(file_->FILENAM) + "  " + file_->SIZE, kInfoColumn, 2, kInfoWidth,
                 colour(1));
  }
  if (list_.entries.empty()) return;
  draw_area_rows(s, list_, {kListColumn, 1, kListWidth, kListWidth, kPickRow, kHighlightRow});
  draw_area(s, list_.entries[static_cast<std::size_t>(list_.cursor.index)]);
}

void TAreaPicker::draw_area(ui::Surface& s, const AreaEntry& entry) const {
  database::AREADATATYPE area;
  database::get_record(state_.db.areas, entry.record, area);
  ui::text_row(s, "Area :" + area.DESCR, kInfoColumn, 4, kInfoWidth, kHighlightRow);
  // For an area whose path is kXrefPath no free space is asked for, and the row is drawn empty.
  const bool reference = area.PATH == database::kXrefPath;
  ui::text_row(s, reference ? std::string() : "Space Avail=" + space_available(area.PATH), kInfoColumn, 5,
               kInfoWidth, kHighlightRow);
}

void TAreaPicker::handle_event(ui::Event& e) {
  Dialog::handle_event(e);
  if (list_.entries.empty()) return;
  const auto first = [&](std::int32_t i) {
    const std::string& key = list_.entries[static_cast<std::size_t>(i)].key;
    return key.empty() ? ' ' : key[0];
  };
  // letter_key is tried only when navigation_key has not used the event. Mouse positions are
  // turned into the dialog's own coordinates first.
  const bool moved = e.what == ui::What::mouse
                         ? list_click(to_local(e.where), list_.cursor,
                                      {1, kListColumn, kListColumn + 3, kListColumn + 4})
                         : navigation_key(e, list_.cursor) || letter_key(e, list_.cursor, first);
  if (moved) e.clear();
}

}  // namespace manager
