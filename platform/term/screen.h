#pragma once
// The screen the windowing layer draws on: it hands over a whole cell
// buffer, and the back end shows what changed; it gives events one at a
// time. The terminal back end uses ncursesw; the headless one keeps the
// cells for tests and takes its events from a queue.

#include <deque>
#include <memory>
#include <optional>

#include "platform/term/cells.h"
#include "platform/term/events.h"

namespace platform::term {

class Screen {
 public:
  virtual ~Screen() = default;
  // Shows the buffer: only cells that differ from what is shown are written.
  virtual void show(const CellBuffer& cells) = 0;
  virtual void set_cursor(std::optional<std::pair<int, int>> row_column) = 0;
  // The next event, waiting at most `wait_ms` (0: only what is there).
  virtual Event next_event(int wait_ms) = 0;
  virtual void tone() = 0;
  // Around a child process that uses the terminal itself.
  virtual void suspend() = 0;
  virtual void resume() = 0;
};

class HeadlessScreen final : public Screen {
 public:
  void show(const CellBuffer& cells) override;
  void set_cursor(std::optional<std::pair<int, int>> row_column) override { cursor_ = row_column; }
  Event next_event(int wait_ms) override;
  void tone() override { ++tones_; }
  void suspend() override { ++suspended_; }
  void resume() override {}

  void push(const Event& e) { events_.push_back(e); }
  bool idle() const { return events_.empty(); }
  const CellBuffer& cells() const { return shown_; }
  std::string row(int r) const { return shown_.row_text(r); }
  std::optional<std::pair<int, int>> cursor() const { return cursor_; }
  int tones() const { return tones_; }
  int suspensions() const { return suspended_; }
  long cells_written() const { return cells_written_; }

 private:
  std::deque<Event> events_;
  CellBuffer shown_;
  std::optional<std::pair<int, int>> cursor_;
  int tones_ = 0, suspended_ = 0;
  long cells_written_ = 0;
};

}  // namespace platform::term
