/*
 * Draws one page of a list from its cursor, always kPageRows rows, so that a shorter page also
 * erases what stood there before. draw_list_rows holds the loop and the choice of attribute; the
 * area and file versions only supply the function that makes an entry's text.
 */
#include "manager/list_rows.h"

#include "database/record_io.h"
#include "database/utilpak.h"

namespace manager {

using platform::ui::text_row;

void draw_list_rows(platform::ui::Surface& s, const PickCursor& c, const RowPlace& at,
                    const std::function<std::string(std::int32_t)>& text,
                    const std::function<void(std::int32_t)>& at_highlight) {
  for (std::int32_t row = 0; row < kPageRows; ++row) {
    const std::int32_t index = c.first_shown() + row;
    // The tests come before text(index) is called, because the callbacks index their entries
    // unchecked. With last 2 and first_shown 0, rows 0 to 2 show entries and row 3 onwards is
    // blank.
    if (c.empty() || row >= c.page_size || index > c.last) {
      text_row(s, "", at.column, at.first_row + row, at.blank_width, at.normal);
      continue;
    }
    const bool highlighted = index == c.index;
    if (highlighted && at_highlight) at_highlight(index);
    text_row(s, text(index) + SCROLLMARK(row, index, c), at.column, at.first_row + row, at.width,
             highlighted ? at.highlight : at.normal);
  }
}

void draw_area_rows(platform::ui::Surface& s, const AreaPickList& list, const RowPlace& at,
                    const std::function<void(std::int32_t)>& at_highlight) {
  draw_list_rows(
      s, list.cursor, at,
      [&](std::int32_t i) { return database::PADR(list.entries[static_cast<std::size_t>(i)].key, 2); },
      at_highlight);
}

void draw_file_rows(platform::ui::Surface& s, storage::DATAFILE& files, const FilePicks& list, const RowPlace& at,
                    bool tags, const std::function<void(std::int32_t)>& at_highlight) {
  draw_list_rows(
      s, list.cursor, at,
      [&](std::int32_t i) {
        const bbslists::UploadEntry& e = list.entries[static_cast<std::size_t>(i)];
        database::FILEDATATYPE f;
        // The record is read anew for each row drawn, so a redraw shows the name as the file now
        // holds it.
        database::get_record(files, e.record, f);
        return (tags ? std::string(1, e.mark) : std::string()) + database::PADR(database::TRIMR(f.FILENAM), 12);
      },
      at_highlight);
}

}  // namespace manager
