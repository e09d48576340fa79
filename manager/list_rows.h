#pragma once
// The rows of a list as every window of the manager draws them: one entry
// per row with the scroll marker after it, the highlighted one in its own
// attribute, the rows past the list blanked.

#include <cstdint>
#include <functional>
#include <string>

#include "manager/file_picks.h"
#include "manager/manager_state.h"
#include "platform/ui/window.h"
#include "storage/data_file.h"

namespace manager {

struct RowPlace {
  int column, first_row;
  int width;        // of an entry's row
  int blank_width;  // of a row past the list
  std::uint8_t normal, highlight;
};

// `text(i)` is entry i's row before its marker; `at_highlight(i)` runs
// just before the highlighted row is drawn (the pane beside the list).
void draw_list_rows(platform::ui::Surface& s, const PickCursor& c, const RowPlace& at,
                    const std::function<std::string(std::int32_t)>& text,
                    const std::function<void(std::int32_t)>& at_highlight = {});

// Area rows: the key padded to two.
void draw_area_rows(platform::ui::Surface& s, const AreaPickList& list, const RowPlace& at,
                    const std::function<void(std::int32_t)>& at_highlight = {});

// File rows: the tag when `tags`, then the name padded to twelve.
void draw_file_rows(platform::ui::Surface& s, storage::DATAFILE& files, const FilePicks& list, const RowPlace& at,
                    bool tags, const std::function<void(std::int32_t)>& at_highlight);

}  // namespace manager
