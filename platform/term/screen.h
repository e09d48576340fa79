#pragma once
// The screen the windowing layer draws on: it hands over a whole cell
// buffer, and the back end shows what changed; it gives events one at a
// time. The terminal back end uses ncursesw; the headless one keeps the
// cells for tests and takes its events from a queue.

#include <deque>
#include <memory>
#include <optional>
#include <vector>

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
  // True once no event can come any more (a test's queue ran dry); the
  // windowing layer then ends its modal loops as if cancelled.
  virtual bool input_ended() const { return false; }
  // True when a key has been typed and not read yet; it stays to be read.
  virtual bool key_waiting() { return false; }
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
  void push(std::initializer_list<Event> events) { events_.insert(events_.end(), events); }
  // Queues a marker: when the program reaches it, a copy of the cells then
  // shown is kept in snapshots(). Tests read dialogs that are open mid-run.
  void push_snapshot() { events_.push_back({EventKind::nothing, Key::none, kSnapshotMark}); }
  // Queues keys typed ahead while the program works: key_waiting() sees
  // them (the other queued events stand for keys typed later).
  void push_typed_ahead(const Event& e) {
    events_.push_back(e);
    typed_ahead_.push_back(events_.size() - 1 + taken_);
  }
  bool key_waiting() override;
  bool idle() const { return events_.empty(); }
  bool input_ended() const override { return events_.empty(); }
  const std::vector<CellBuffer>& snapshots() const { return snapshots_; }
  const CellBuffer& cells() const { return shown_; }
  std::string row(int r) const { return shown_.row_text(r); }
  std::optional<std::pair<int, int>> cursor() const { return cursor_; }
  int tones() const { return tones_; }
  int suspensions() const { return suspended_; }
  long cells_written() const { return cells_written_; }

 private:
  static constexpr char kSnapshotMark = 1;
  std::deque<Event> events_;
  std::deque<std::size_t> typed_ahead_;  // their numbers among every event queued
  std::size_t taken_ = 0;                // events handed out so far
  std::vector<CellBuffer> snapshots_;
  CellBuffer shown_;
  std::optional<std::pair<int, int>> cursor_;
  int tones_ = 0, suspended_ = 0;
  long cells_written_ = 0;
};

}  // namespace platform::term
