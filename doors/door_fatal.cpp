#include "doors/door_fatal.h"

#include <cassert>
#include <string>
#include <vector>

#include "doors/colours.h"

namespace doors {
namespace {

// The door the report is made in: the storage layer's handler is a plain
// function.
Door* g_door = nullptr;

void show_box(platform::line::LocalScreen& screen, const storage::FatalError& e, std::string_view closing) {
  screen.write("\a");
  const std::vector<std::string> rows = storage::fatal_box_rows(e, closing);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    screen.put_row(storage::kFatalBoxTop + static_cast<int>(i),
                   std::string(static_cast<std::size_t>(storage::kFatalBoxLeft - 1), ' ') + rows[i], CWHITE, CBLACK);
  }
}

[[noreturn]] void report_in_door(const storage::FatalError& e) {
  Door& door = *g_door;
  const std::string_view closing = storage::write_fatal_file(e);
  // The door is ending from here on: its line to the caller waits for a
  // line that takes nothing no longer than any goodbye, and not at all for
  // one that is gone.
  door.v.DUMP_USER = true;
  if (!door.v.LOCAL && door.has_line()) {
    door.NEWLINE();
    door.WRITELNCOLOR(CRED, kFatalCallerLine);
  }
  show_box(door.screen(), e, closing);
  throw FatalReportMade{};
}

}  // namespace

FatalReportInDoor::FatalReportInDoor(Door& door) {
  assert(g_door == nullptr);
  g_door = &door;
  previous_ = storage::set_fatal_handler(report_in_door);
}

FatalReportInDoor::~FatalReportInDoor() {
  storage::set_fatal_handler(previous_);
  g_door = nullptr;
}

}  // namespace doors
