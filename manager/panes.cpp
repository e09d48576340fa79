/*
 * Draws the information panes, taking the text of most lines from pane_lines and placing each at a
 * fixed column and row. The functions keep no state: the caller passes the record, its position
 * and the open description file, and the descriptions are read again at each draw. The order of
 * the calls matters, since a short field at the right is laid over a full-width line on the same
 * row.
 */
#include "manager/panes.h"

#include <vector>

#include "database/description_chain.h"
#include "database/utilpak.h"
#include "manager/pane_lines.h"

namespace manager {

using platform::ui::text_row;

namespace {

// A field 15 wide at column 62 ends at 76, the last pane column.
constexpr int kColumn = kPaneFirstColumn, kRightColumn = 62;
static_assert(kPaneFirstColumn + kPaneWidth - 1 == kPaneLastColumn);

// Description lines from `first_row`, `shown` rows of them, then blank rows
// up to `last_row`.
void description_rows(platform::ui::Surface& s, const database::FILEDATATYPE& f, storage::DATAFILE& descs,
                      int first_row, std::size_t shown, int last_row, std::uint8_t attr) {
  // Read anew on each draw, up to 7 records even where the pane shows only 6 rows.
  const std::vector<std::string> lines = database::description_texts(descs, f.DESCRECNUM, kPaneDescriptionRecords);
  for (int row = first_row; row <= last_row; ++row) {
    const std::size_t i = static_cast<std::size_t>(row - first_row);
    // Both limits are needed: `shown` caps the rows and the size check keeps lines[i] in range.
    // The rows left over are written as empty text, so that a longer description drawn before does
    // not show through.
    text_row(s, i < shown && i < lines.size() ? lines[i] : std::string(), kColumn, row, kPaneWidth, attr);
  }
}

}  // namespace

void draw_area_pane(platform::ui::Surface& s, const database::AREADATATYPE& area, std::uint8_t attr) {
  text_row(s, area.DESCR, 10, 1, kPaneWidth, attr);
  text_row(s, pane_heading("Area Info"), kColumn, 3, kPaneWidth, attr);
  text_row(s, "Path: " + area.PATH, kColumn, 4, kPaneWidth, attr);
  // Asks the file system at each draw. The field covers columns 27 to 51, which keeps it clear of
  // column 52, where the access level starts one row below.
  text_row(s, "Space Avail=" + space_available(area.PATH), kColumn, 5, 25, attr);
  text_row(s, "Area Access Level: " + std::to_string(area.LEVEL), 52, 6, 25, attr);
  text_row(s, "Press Return or ", kColumn, 8, kPaneWidth, attr);
  text_row(s, "Click on this side for File List", kColumn, 9, kPaneWidth, attr);
}

void draw_file_pane(platform::ui::Surface& s, std::int32_t position, const database::FILEDATATYPE& f,
                    storage::DATAFILE& descs, std::uint8_t attr) {
  text_row(s, pane_heading("File Info"), kColumn, 7, kPaneWidth, attr);
  text_row(s, ordinal_line(position, f), kColumn, 8, kPaneWidth, attr);
  text_row(s, xref_line("XRef Areas:", f), kColumn, 9, kPaneWidth, attr);
  // Must follow the cross-reference line, whose end it covers. That leaves 35 columns, 27 to 61:
  // after the 11 of the label, 24 remain, enough for eight keys of two characters with their
  // blanks.
  text_row(s, download_line(f), kRightColumn, 9, 15, attr);
  text_row(s, backup_line(f), kColumn, 10, kPaneWidth, attr);
  // Nothing is needed for an online file: the backup line, just drawn over the full width, has
  // already cleared the word.
  if (f.ONLINE == 'N') text_row(s, "OffLine", kRightColumn, 10, 10, attr);
  text_row(s, uploader_line(f), kColumn, 11, kPaneWidth, attr);
  text_row(s, pane_heading("File Description"), kColumn, 12, kPaneWidth, attr);
  description_rows(s, f, descs, 13, 7, 19, attr);
}

void draw_upload_pane(platform::ui::Surface& s, std::int32_t position, const database::FILEDATATYPE& f,
                      storage::DATAFILE& descs, std::uint8_t attr) {
  text_row(s, pane_heading("File Info"), kColumn, 2, kPaneWidth, attr);
  text_row(s, ordinal_line(position, f), kColumn, 3, kPaneWidth, attr);
  text_row(s, xref_line("  XRef Areas:", f), kColumn, 5, kPaneWidth, attr);
  text_row(s, uploader_line(f), kColumn, 6, kPaneWidth, attr);
  text_row(s, pane_heading("File Description"), kColumn, 7, kPaneWidth, attr);
  // Six description lines fill rows 8 to 13 exactly, so no blank row follows.
  description_rows(s, f, descs, 8, 6, 13, attr);
}

void draw_not_backed_pane(platform::ui::Surface& s, std::int32_t position, const database::FILEDATATYPE& f,
                          storage::DATAFILE& descs, std::uint8_t attr) {
  text_row(s, pane_heading("File Info"), kColumn, 2, kPaneWidth, attr);
  text_row(s, ordinal_line(position, f), kColumn, 3, kPaneWidth, attr);
  text_row(s, "File Area:" + f.AREAKEY[0], kColumn, 4, kPaneWidth, attr);
  // Drawn after the area key, whose full-width row would otherwise wipe it out.
  text_row(s, download_line(f), kRightColumn, 4, 15, attr);
  text_row(s, uploader_line(f), kColumn, 5, kPaneWidth, attr);
  text_row(s, pane_heading("File Description"), kColumn, 7, kPaneWidth, attr);
  // Rows 8 to 14 are seven but only six lines are shown, so row 14 is written blank.
  description_rows(s, f, descs, 8, 6, 14, attr);
}

// The group digits come from the caller and the disk number from the file's record, so the two
// must belong to the same disk. Group "07" and disk 12 give "KAVO_07-00012".
void draw_disk_pane(platform::ui::Surface& s, const std::string& group, const database::BACKUPDISKTYPE& disk,
                    std::int32_t position, const database::FILEDATATYPE& f, storage::DATAFILE& descs,
                    std::uint8_t attr) {
  text_row(s, pane_heading("Disk Info"), kColumn, 3, kPaneWidth, attr);
  text_row(s,
           "Disk: KAVO_" + group + "-" + database::PADLZERO(std::to_string(f.BACKUPDISK), 5) +
               "          File Count:" + std::to_string(disk.FILECOUNT),
           kColumn, 4, kPaneWidth, attr);
  text_row(s, "Disk Space Avail: " + disk.SPACEFREE, kColumn, 5, kPaneWidth, attr);
  text_row(s, pane_heading("File Info"), kColumn, 7, kPaneWidth, attr);
  text_row(s, ordinal_line(position, f), kColumn, 8, kPaneWidth, attr);
  text_row(s, download_line(f), kRightColumn, 9, 15, attr);
  text_row(s, uploader_line(f), kColumn, 11, kPaneWidth, attr);
  text_row(s, pane_heading("File Description"), kColumn, 12, kPaneWidth, attr);
  description_rows(s, f, descs, 13, kPaneDescriptionRecords, 19, attr);
}

}  // namespace manager
