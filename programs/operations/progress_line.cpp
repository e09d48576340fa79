#include "programs/operations/progress_line.h"

#include "platform/console/console.h"

namespace operations {
namespace {

// After a carriage return and the text, "erase to the end of the line":
// the line redrawn over itself. Control bytes go out as they stand (the
// text itself is code page 437, shown as Unicode).
constexpr std::string_view kEraseToEnd = "\x1b[K";

}  // namespace

ProgressLine::ProgressLine(platform::Clock& clock, bool terminal)
    : clock_(clock), terminal_(terminal), began_ms_(clock.tick_ms()), drawn_ms_(began_ms_ - kRedrawMs) {}

bool ProgressLine::due() {
  if (!terminal_) return false;
  const std::int64_t now = clock_.tick_ms();
  if (now - drawn_ms_ < kRedrawMs) return false;
  drawn_ms_ = now;
  return true;
}

void ProgressLine::draw(std::string_view text) {
  if (!terminal_) return;
  platform::console::write_bytes("\r");
  platform::console::write(text);
  platform::console::write_bytes(kEraseToEnd);
  platform::console::flush();
  shown_ = true;
}

void ProgressLine::finish(std::string_view summary) {
  if (shown_) platform::console::write_bytes("\r" + std::string(kEraseToEnd));
  shown_ = false;
  platform::console::write_line(summary);
}

std::string ProgressLine::elapsed_text() { return seconds_text(clock_.tick_ms() - began_ms_); }

std::string seconds_text(std::int64_t ms) {
  const std::int64_t tenths = (ms + 50) / 100;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " s";
}

}  // namespace operations
