/*
 * Lists the files still waiting for a backup and lets the sysop back them up or mark them as
 * needing none. LOADNOTBACKED fills a pick list, the window works on the shared state_.files, and
 * track_cursor copies the highlighted file into state_.current. The area and path there are filled
 * in only just before an operation runs, and an operation that is done takes its entry off the
 * list.
 */
#include "manager/not_backed_selector.h"

#include "database/db_files.h"
#include "database/key_edits.h"
#include "database/record_io.h"
#include "manager/list_rows.h"
#include "manager/panes.h"
#include "storage/index_file.h"
#include "storage/result.h"

namespace manager {

namespace ui = platform::ui;

namespace {
// Shared by the drawing and the click mapping, so that both count rows from the same place.
constexpr int kFirstRow = 3;
constexpr ListPlace kPlace{kFirstRow, 10, 21, 24};
}  // namespace

void LOADNOTBACKED(ManagerState& state, FilePicks& list) {
  storage::INDEXFILE index;
  database::open_required_index(index, state.program_dir, database::kNotBackedIdx, database::IndexKind::not_backed);
  std::vector<bbslists::UploadEntry> entries;
  std::int32_t ref = 0;
  std::string key;
  for (;;) {
    storage::NEXTKEY(index, ref, key);
    // OK is a status shared by the storage calls, so it is read straight after NEXTKEY; false ends
    // the scan.
    if (!storage::OK) break;
    database::FILEDATATYPE f;
    database::get_record(state.db.files, ref, f);
    // Being in the index is not enough: a record with a disk number (0 or more) or -2 is passed
    // over. An empty name gets a blank as its letter.
    if (f.BACKUPDISK == -1) entries.push_back({ref, ' ', f.FILENAM.empty() ? ' ' : f.FILENAM[0]});
  }
  storage::CLOSEINDEX(index);
  list.assign(std::move(entries));
}

// The list is not loaded here: track_cursor reads state_.files at once, so it has to be filled
// before the window is made. on_close undoes the opened call and the enabled commands.
TNotBackedSelector::TNotBackedSelector(ManagerServices& app) : SelectorWindow(app, "Not Backed Selector", ListMode::not_backed) {
  app_.browsing_window_opened();
  enable_file_group(not_backed_commands());
  app_.flush_record_files();
  track_cursor();
}

void TNotBackedSelector::on_close() {
  app_.browsing_window_closed();
  app_.disable_commands(not_backed_commands());
  state_.download_areas.cursor.reset(static_cast<std::int32_t>(state_.download_areas.entries.size()));
}

void TNotBackedSelector::track_cursor() {
  const FilePicks& files = state_.files;
  // With nothing to highlight, state_.current keeps its former contents.
  if (files.cursor.empty()) return;
  const std::int32_t i = files.cursor.index;
  const database::FILEDATATYPE f = file_at(files, i);
  state_.current.record = files.entries[static_cast<std::size_t>(i)].record;
  state_.current.file = f;
  state_.current.copy = f;
  state_.current.desc_record = f.DESCRECNUM;
}

void TNotBackedSelector::draw_rows(ui::Surface& s) const {
  const FilePicks& files = state_.files;
  const auto pane = [&](std::int32_t index) {
    draw_not_backed_pane(s, index + 1, file_at(files, index), state_.db.descs, kSelectorRow);
  };
  draw_file_rows(s, state_.db.files, files, {9, kFirstRow, 15, 15, kSelectorRow, kHighlightRow}, false, pane);
}

void TNotBackedSelector::on_key(const ui::Event& e) {
  FilePicks& files = state_.files;
  if (!navigation_key(e, files.cursor)) letter_key(e, files.cursor, [&](std::int32_t i) { return files.first(i); });
}

void TNotBackedSelector::on_click(ui::Point p, bool) { list_click(p, state_.files.cursor, kPlace); }

void TNotBackedSelector::set_area_context() {
  storage::INDEXFILE index;
  database::open_required_index(index, state_.program_dir, database::kAreaIdx, database::IndexKind::areas);
  std::int32_t ref = 0;
  std::string key = state_.current.file.AREAKEY[0];
  storage::FINDKEY(index, ref, key);
  // Saved before CLOSEINDEX, so that the answer does not depend on what the close leaves in OK.
  const bool found = storage::OK;
  storage::CLOSEINDEX(index);
  database::AREADATATYPE area;
  if (found) database::get_record(state_.db.areas, ref, area);
  state_.current.area = area;
  state_.current.set(state_.current.record, state_.current.file, area.PATH);
}

void TNotBackedSelector::on_command(Command c) {
  if (c == cm::kDropToDos) return file_command(c, state_.files);
  if (c != cm::kMarkBackupNotRequired && c != cm::kBackupToFloppy) return;
  if (state_.files.cursor.empty()) return;
  // Has to precede the operation: track_cursor leaves the area and path alone, so they could still
  // belong to another file.
  set_area_context();
  // Marked, or now on a disk: either way no longer waiting for a backup.
  if (run_operation(c, state_.files).done) DROPENTRY(state_.files, state_.current);
}

}  // namespace manager
