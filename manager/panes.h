#pragma once
// The information panes beside the selectors' lists: each line at its
// fixed column and row of the window, in the order given, so that later
// lines overwrite the ends of earlier ones where they share a row.

#include <cstdint>
#include <string>

#include "database/records.h"
#include "platform/ui/window.h"
#include "storage/data_file.h"

namespace manager {

// Panes follow at most this many description records: a damaged chain
// never hangs the manager.
inline constexpr std::size_t kPaneDescriptionRecords = 7;
// The window columns the panes draw in: their headings run to the last.
inline constexpr int kPaneFirstColumn = 27, kPaneLastColumn = 76;

// The area-file selector with the area column focused.
void draw_area_pane(platform::ui::Surface& s, const database::AREADATATYPE& area, std::uint8_t attr);
// The area-file selector with the file list focused, drawn over the area
// pane: its rows 3 to 6 stay.
void draw_file_pane(platform::ui::Surface& s, std::int32_t position, const database::FILEDATATYPE& f,
                    storage::DATAFILE& descs, std::uint8_t attr);
void draw_upload_pane(platform::ui::Surface& s, std::int32_t position, const database::FILEDATATYPE& f,
                      storage::DATAFILE& descs, std::uint8_t attr);
void draw_not_backed_pane(platform::ui::Surface& s, std::int32_t position, const database::FILEDATATYPE& f,
                          storage::DATAFILE& descs, std::uint8_t attr);
// `group` is the group digits of the disk number entered; `disk` its
// catalogue record.
void draw_disk_pane(platform::ui::Surface& s, const std::string& group, const database::BACKUPDISKTYPE& disk,
                    std::int32_t position, const database::FILEDATATYPE& f, storage::DATAFILE& descs,
                    std::uint8_t attr);

}  // namespace manager
