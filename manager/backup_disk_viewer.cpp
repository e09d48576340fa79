/*
 * Asks for a backup disk number, checks it against the group's catalogue and shows the files that
 * disk holds. The serial is the record number in the catalogue, and that record's slots are record
 * numbers in the file database. The viewer loads them once, in its constructor, into the file list
 * kept in the manager state; drawing and input then share that list and its cursor.
 */
#include "manager/backup_disk_viewer.h"

#include "database/db_files.h"
#include "database/record_io.h"
#include "database/utilpak.h"
#include "manager/field_dialog.h"
#include "manager/list_input.h"
#include "manager/list_rows.h"
#include "manager/panes.h"
#include "platform/ui/button.h"
#include "platform/ui/palette.h"
#include "storage/data_file.h"
#include "storage/result.h"

namespace manager {

namespace ui = platform::ui;

namespace {

constexpr int kFirstRow = 3;
// Uses the same first row as the drawing below, so that a click lands on the file shown there.
constexpr ListPlace kPlace{kFirstRow, 10, 21, 24};

// An empty string passes, so the caller checks the length first.
bool digits(std::string_view s) {
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The used records of the group's catalogue; nothing when it does not open.
std::optional<std::int32_t> catalogue_records(const std::string& program_dir, int group) {
  storage::DATAFILE f;
  storage::OPENFILE(f, database::db_path(program_dir, database::backup_data_name(group)),
                    database::BACKUPDISKTYPE::kRecordLength, storage::Access::read_only);
  if (!storage::OK) return std::nullopt;
  const std::int32_t used = storage::USEDRECS(f);
  storage::CLOSEFILE(f);
  return used;
}

}  // namespace

std::optional<DiskNumber> disk_number_prompt(ManagerServices& app) {
  ManagerState& state = app.state();
  FieldDialog d(ui::Rect(12, 3, 75, 12), "Display Backup Disk Contents");
  // The field edits the manager state directly, so the text typed outlives the dialog and can be
  // quoted in the error box.
  d.add(&state.backup_disk_number, 8, ui::Rect(5, 4, 16, 5), "Input Floppy number (nn-nnnnn) ", ui::Rect(2, 2, 50, 3));
  d.buttons(6);
  if (d.run(app) != ui::commands::kOk) return std::nullopt;
  const std::string& n = state.backup_disk_number;
  // The length is tested first, which keeps n[2] and both substr calls in range and leaves stoi
  // nothing but digits. "03-00012" gives group 3, serial 12 and group_digits "03".
  if (n.size() != 8 || n[2] != '-' || !digits(n.substr(0, 2)) || !digits(n.substr(3))) return std::nullopt;
  const DiskNumber disk{std::stoi(n.substr(0, 2)), std::stoi(n.substr(3)), n.substr(0, 2)};
  const std::optional<std::int32_t> used = catalogue_records(state.program_dir, disk.group);
  // Serials start at 1, so "03-00000" is refused. With 40 used records, 40 is the last serial
  // accepted and 41 is refused.
  if (!used || disk.serial < 1 || disk.serial > *used) return std::nullopt;
  return disk;
}

TBackupDiskViewer::TBackupDiskViewer(ManagerServices& app, const DiskNumber& disk)
    : Dialog(ui::Rect(0, 0, 80, 23), "BackUp Disk Contents"), app_(app), state_(app.state()), disk_(disk) {
  set_palette(ui::dialog_palette_in(ui::WindowColour::blue));
  flags.move = false;
  insert(std::make_unique<ui::Button>(ui::Rect(60, 1, 74, 3), "~D~one", ui::commands::kCancel, true));
  load();
}

void TBackupDiskViewer::load() {
  storage::DATAFILE f;
  std::vector<bbslists::UploadEntry> entries;
  storage::OPENFILE(f, database::db_path(state_.program_dir, database::backup_data_name(disk_.group)),
                    database::BACKUPDISKTYPE::kRecordLength, storage::Access::read_only);
  on_file_ = storage::USEDRECS(f) > 0;
  if (on_file_) {
    database::get_record(f, disk_.serial, record_);
    for (std::int32_t r : record_.FILERECNUM) {
      // A negative slot holds no file. Slots 7, -1, 9 give two entries, so the list can be shorter
      // than the slot array.
      if (r < 0) continue;
      database::FILEDATATYPE file;
      database::get_record(state_.db.files, r, file);
      entries.push_back({r, ' ', file.FILENAM.empty() ? ' ' : file.FILENAM[0]});
    }
  }
  storage::CLOSEFILE(f);
  // Replaces whatever the shared list held before.
  state_.files.assign(std::move(entries));
}

void TBackupDiskViewer::run() {
  // After the box the viewer still opens, with an empty list.
  if (!on_file_) app_.error("Disk Number is not on file");
  app_.exec_view(*this);
}

void TBackupDiskViewer::draw_background(ui::Surface& s) const {
  Dialog::draw_background(s);
  const FilePicks& files = state_.files;
  draw_file_rows(s, state_.db.files, files, {9, kFirstRow, 16, 16, colour(1), colour(2)}, false,
                 [&](std::int32_t index) {
                   database::FILEDATATYPE f;
                   database::get_record(state_.db.files, files.entries[static_cast<std::size_t>(index)].record, f);
                   // index counts from 0, and the pane is given the position counted from 1.
                   draw_disk_pane(s, disk_.group_digits, record_, index + 1, f, state_.db.descs, colour(1));
                 });
}

void TBackupDiskViewer::handle_event(ui::Event& e) {
  Dialog::handle_event(e);
  FilePicks& files = state_.files;
  bool moved = false;
  if (e.what == ui::What::key) {
    moved = navigation_key(e, files.cursor);
  } else if (e.what == ui::What::mouse) {
    moved = list_click(to_local(e.where), files.cursor, kPlace);
  } else if (e.is_command(cm::kDropToDos)) {
    app_.RUNSHELL('P', "");
    // The shell moves no cursor; setting this only marks the command as used, so that it is
    // cleared below.
    moved = true;
  }
  if (moved) e.clear();
}

void show_backup_disk_contents(ManagerServices& app) {
  const std::optional<DiskNumber> disk = disk_number_prompt(app);
  if (!disk) {
    app.error(app.state().backup_disk_number + " Disk Serial Number out of range");
    return;
  }
  // Reached only with a valid disk number, so a refused prompt returns without opening a browsing
  // window that would need closing.
  app.browsing_window_opened();
  TBackupDiskViewer viewer(app, *disk);
  viewer.run();
  app.browsing_window_closed();
  app.REOPENDATAFILES();
}

}  // namespace manager
