/*
 * Shows how far a long job has come without slowing it down by drawing too often. ProgressLine
 * limits the redraws by the clock and stays silent when there is no terminal, apart from the
 * summary. ProgressShown keeps a count for each unit of work and draws them all as one text
 * whenever the line says a redraw is due.
 */
#include "programs/operations/progress_line.h"

#include "platform/console/console.h"

namespace operations {

// The last drawing is set one interval back, so the first due() is true at once: begun at 1,000,
// drawn_ms_ is 750 and the difference is already 250.
ProgressLine::ProgressLine(platform::Clock& clock, bool terminal)
    : clock_(clock), terminal_(terminal), began_ms_(clock.tick_ms()), drawn_ms_(began_ms_ - kRedrawMs) {}

bool ProgressLine::due() {
  if (!terminal_) return false;
  const std::int64_t now = clock_.tick_ms();
  if (now - drawn_ms_ < kRedrawMs) return false;
  // A true answer starts the next interval, so whoever asks should then draw.
  drawn_ms_ = now;
  return true;
}

// The console keeps it the last line: whatever is written next, by this
// job or any other code, erases it first.
void ProgressLine::draw(std::string_view text) {
  if (terminal_) platform::console::show_passing_line(text);
}

// Written with or without a terminal.
void ProgressLine::finish(std::string_view summary) { platform::console::write_line(summary); }

void ProgressLine::clear() {
  if (terminal_) platform::console::erase_passing_line();
}

std::string ProgressLine::elapsed_text() { return seconds_text(clock_.tick_ms() - began_ms_); }

// The reference holds only until a new unit is added, as the vector may then move its elements.
ProgressShown::Count& ProgressShown::count_of(std::string_view what) {
  for (Count& c : counts_) {
    if (c.what == what) return c;
  }
  counts_.push_back({std::string(what)});
  return counts_.back();
}

// The counts are stored even when no redraw is due, so the next drawing is up to date. done
// replaces the last value and is not added to it.
void ProgressShown::advance(std::string_view what, std::int64_t done, std::int64_t total) {
  Count& c = count_of(what);
  c.done = done;
  c.total = total;
  if (line_.due()) line_.draw(text());
}

void ProgressShown::carry_on(std::string_view what) {
  Count& c = count_of(what);
  // After 40 files, carry_on and then advance with 10 of 25 show "50 of 65".
  c.carried += c.done;
  c.done = 0;
}

std::string ProgressShown::text() const {
  std::string t = job_ + ":";
  for (const Count& c : counts_) {
    if (&c != &counts_.front()) t += ",";
    t += " " + std::to_string(c.carried + c.done);
    // A total of 0 means it is not known, and "of" is left out.
    if (c.total > 0) t += " of " + std::to_string(c.carried + c.total);
    t += " " + c.what;
  }
  return t;
}

std::string seconds_text(std::int64_t ms) {
  // Rounds to the nearest tenth: 1,849 ms gives "1.8 s" and 1,850 ms gives "1.9 s".
  const std::int64_t tenths = (ms + 50) / 100;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " s";
}

}  // namespace operations
