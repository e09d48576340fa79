#include "manager/panes.h"

#include <vector>

#include "database/description_chain.h"
#include "database/utilpak.h"
#include "manager/pane_lines.h"

namespace manager {

namespace {

constexpr int kColumn = kPaneFirstColumn, kRightColumn = 62;
static_assert(kPaneFirstColumn + kPaneWidth - 1 == kPaneLastColumn);

// Description lines from `first_row`, `shown` rows of them, then blank rows
// up to `last_row`.
void description_rows(platform::ui::Window& w, const database::FILEDATATYPE& f, storage::DATAFILE& descs,
                      int first_row, std::size_t shown, int last_row, std::uint8_t attr) {
  const std::vector<std::string> lines = database::description_texts(descs, f.DESCRECNUM, kPaneDescriptionRecords);
  for (int row = first_row; row <= last_row; ++row) {
    const std::size_t i = static_cast<std::size_t>(row - first_row);
    w.write_text(i < shown && i < lines.size() ? lines[i] : std::string(), kColumn, row, kPaneWidth, attr);
  }
}

}  // namespace

void draw_area_pane(platform::ui::Window& w, const database::AREADATATYPE& area, std::uint8_t attr) {
  w.write_text(area.DESCR, 10, 1, kPaneWidth, attr);
  w.write_text(pane_heading("Area Info"), kColumn, 3, kPaneWidth, attr);
  w.write_text("Path: " + area.PATH, kColumn, 4, kPaneWidth, attr);
  w.write_text("Space Avail=" + space_available(area.PATH), kColumn, 5, 25, attr);
  w.write_text("Area Access Level: " + std::to_string(area.LEVEL), 52, 6, 25, attr);
  w.write_text("Press Return or ", kColumn, 8, kPaneWidth, attr);
  w.write_text("Click on this side for File List", kColumn, 9, kPaneWidth, attr);
}

void draw_file_pane(platform::ui::Window& w, std::int32_t position, const database::FILEDATATYPE& f,
                    storage::DATAFILE& descs, std::uint8_t attr) {
  w.write_text(pane_heading("File Info"), kColumn, 7, kPaneWidth, attr);
  w.write_text(ordinal_line(position, f), kColumn, 8, kPaneWidth, attr);
  w.write_text(xref_line("XRef Areas:", f), kColumn, 9, kPaneWidth, attr);
  w.write_text(download_line(f), kRightColumn, 9, 15, attr);
  w.write_text(backup_line(f), kColumn, 10, kPaneWidth, attr);
  if (f.ONLINE == 'N') w.write_text("OffLine", kRightColumn, 10, 10, attr);
  w.write_text(uploader_line(f), kColumn, 11, kPaneWidth, attr);
  w.write_text(pane_heading("File Description"), kColumn, 12, kPaneWidth, attr);
  description_rows(w, f, descs, 13, 7, 19, attr);
}

void draw_upload_pane(platform::ui::Window& w, std::int32_t position, const database::FILEDATATYPE& f,
                      storage::DATAFILE& descs, std::uint8_t attr) {
  w.write_text(pane_heading("File Info"), kColumn, 2, kPaneWidth, attr);
  w.write_text(ordinal_line(position, f), kColumn, 3, kPaneWidth, attr);
  w.write_text(xref_line("  XRef Areas:", f), kColumn, 5, kPaneWidth, attr);
  w.write_text(uploader_line(f), kColumn, 6, kPaneWidth, attr);
  w.write_text(pane_heading("File Description"), kColumn, 7, kPaneWidth, attr);
  description_rows(w, f, descs, 8, 6, 13, attr);
}

void draw_not_backed_pane(platform::ui::Window& w, std::int32_t position, const database::FILEDATATYPE& f,
                          storage::DATAFILE& descs, std::uint8_t attr) {
  w.write_text(pane_heading("File Info"), kColumn, 2, kPaneWidth, attr);
  w.write_text(ordinal_line(position, f), kColumn, 3, kPaneWidth, attr);
  w.write_text("File Area:" + f.AREAKEY[0], kColumn, 4, kPaneWidth, attr);
  w.write_text(download_line(f), kRightColumn, 4, 15, attr);
  w.write_text(uploader_line(f), kColumn, 5, kPaneWidth, attr);
  w.write_text(pane_heading("File Description"), kColumn, 7, kPaneWidth, attr);
  description_rows(w, f, descs, 8, 6, 14, attr);
}

void draw_disk_pane(platform::ui::Window& w, const std::string& group, const database::BACKUPDISKTYPE& disk,
                    std::int32_t position, const database::FILEDATATYPE& f, storage::DATAFILE& descs,
                    std::uint8_t attr) {
  w.write_text(pane_heading("Disk Info"), kColumn, 3, kPaneWidth, attr);
  w.write_text("Disk: KAVO_" + group + "-" + database::PADLZERO(std::to_string(f.BACKUPDISK), 5) +
                   "          File Count:" + std::to_string(disk.FILECOUNT),
               kColumn, 4, kPaneWidth, attr);
  w.write_text("Disk Space Avail: " + disk.SPACEFREE, kColumn, 5, kPaneWidth, attr);
  w.write_text(pane_heading("File Info"), kColumn, 7, kPaneWidth, attr);
  w.write_text(ordinal_line(position, f), kColumn, 8, kPaneWidth, attr);
  w.write_text(download_line(f), kRightColumn, 9, 15, attr);
  w.write_text(uploader_line(f), kColumn, 11, kPaneWidth, attr);
  w.write_text(pane_heading("File Description"), kColumn, 12, kPaneWidth, attr);
  description_rows(w, f, descs, 13, kPaneDescriptionRecords, 19, attr);
}

}  // namespace manager
