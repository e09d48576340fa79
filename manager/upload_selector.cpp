/*
 * Shows the uploads with a detail pane for the highlighted one and turns keys, clicks and commands
 * into cursor moves, tags and file commands. The list and its cursor live in the shared manager
 * state, so drawing, input and track_cursor work on the same data. After input, track_cursor
 * copies the highlighted record into the current file. With an empty list, keys, clicks and
 * commands do nothing and a notice is drawn instead of the rows.
 */
#include "manager/upload_selector.h"

#include "manager/list_rows.h"
#include "manager/panes.h"

namespace manager {

namespace ui = platform::ui;

namespace {
constexpr int kFirstRow = 2;
// Drawing and click mapping share the first row, so that a click lands on the entry drawn there.
constexpr ListPlace kPlace{kFirstRow, 10, 21, 24};
}  // namespace

TUploadSelector::TUploadSelector(ManagerServices& app) : SelectorWindow(app, "UpLoad Selector", ListMode::uploads) {
  enable_file_group(upload_file_commands());
  app_.browsing_window_opened();
  app_.flush_record_files();
  state_.uploads.cursor.reset(state_.uploads.count() + 1);
  // Needs the cursor just reset: with no uploads it switches off again the group enabled above.
  track_cursor();
}

void TUploadSelector::on_close() {
  app_.disable_commands(upload_file_commands());
  app_.browsing_window_closed();
}

void TUploadSelector::track_cursor() {
  const FilePicks& uploads = state_.uploads;
  if (uploads.cursor.empty()) {
    app_.disable_commands(upload_file_commands());
    return;
  }
  const std::int32_t i = uploads.cursor.index;
  state_.current.set(uploads.entries[static_cast<std::size_t>(i)].record, file_at(uploads, i),
                     state_.config.DIRREC.UPLOADDIR);
}

void TUploadSelector::draw_rows(ui::Surface& s) const {
  const FilePicks& uploads = state_.uploads;
  if (uploads.cursor.empty()) {
    ui::text_row(s, "**** The Upload File Area is Empty ****", 22, 9, 50, kSelectorRow);
    ui::text_row(s, "             Press F10                 ", 22, 10, 50, kSelectorRow);
    return;
  }
  const auto pane = [&](std::int32_t index) {
    // The cursor index counts from 0 and the number given to the pane from 1, so entry 0 is passed
    // as 1.
    draw_upload_pane(s, index + 1, file_at(uploads, index), state_.db.descs, kSelectorRow);
  };
  draw_file_rows(s, state_.db.files, uploads, {9, kFirstRow, 16, 15, kSelectorRow, kHighlightRow}, true, pane);
}

void TUploadSelector::on_key(const ui::Event& e) {
  FilePicks& uploads = state_.uploads;
  if (uploads.cursor.empty()) return;
  if (e.key.key == ui::Key::enter) {
    on_command(cm::kFileManager);
  } else if (e.key.key == ui::Key::character && e.key.ch == ' ') {
    // Space is taken before the letter search, which gets only the keys that did not navigate.
    uploads.toggle_tag();
  } else if (!navigation_key(e, uploads.cursor)) {
    letter_key(e, uploads.cursor, [&](std::int32_t i) { return uploads.first(i); });
  }
}

void TUploadSelector::on_click(ui::Point p, bool right) {
  if (state_.uploads.cursor.empty()) return;
  // A right click passes no position on, so where the pointer stands does not matter.
  if (right) {
    state_.uploads.toggle_tag();
  } else {
    list_click(p, state_.uploads.cursor, kPlace);
  }
}

void TUploadSelector::on_command(Command c) {
  if (!state_.uploads.cursor.empty()) file_command(c, state_.uploads);
}

}  // namespace manager
