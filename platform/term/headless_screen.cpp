/*
 * Keeps the shown cells in memory, counting those that change, and hands out queued events without
 * waiting.
 */
#include "platform/term/screen.h"

namespace platform::term {

void HeadlessScreen::show(const CellBuffer& cells) {
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      if (cells.at(r, c) == shown_.at(r, c)) continue;
      shown_.put_cell(r, c, cells.at(r, c));
      ++cells_written_;
    }
  }
}

Event HeadlessScreen::next_event(int) {
  while (!events_.empty()) {
    const Event e = events_.front();
    events_.pop_front();
    if (!typed_ahead_.empty() && typed_ahead_.front() == taken_) typed_ahead_.pop_front();
    ++taken_;
    if (e.kind != EventKind::nothing || e.ch != kSnapshotMark) return e;
    // The marker is used up here and the loop goes on to the next event, so no caller receives it.
    snapshots_.push_back(shown_);
  }
  return {};
}

bool HeadlessScreen::key_waiting() {
  // Both numbers count from the first event ever queued, so equality means the front event was
  // typed ahead.
  return !typed_ahead_.empty() && typed_ahead_.front() == taken_ && events_.front().kind == EventKind::key;
}

}  // namespace platform::term
