// Which character set the caller's terminal shows: the BBS's word for it,
// or the terminal's own answer to where a UTF-8 character moved its cursor.

#include "doors/cursor_report.h"
#include "doors/door.h"

namespace doors {

namespace {

using platform::line::Charset;

// A carriage return, "é" in UTF-8 (two bytes, so two code page 437
// characters), and the request for the cursor's position.
constexpr std::string_view kProbe = "\r\xC3\xA9\x1b[6n";
// Blanks over the probe, as much of it as any terminal could show (a
// terminal without ANSI shows the request, its Escape as two characters).
constexpr std::string_view kBlankProbe = "\r        \r";
// The column of the cursor after "é" on a terminal that shows UTF-8.
constexpr int kUtf8Column = 2;
constexpr int kProbeSliceMs = 10;

}  // namespace

void Door::choose_charset(bool utf8) {
  if (v.LOCAL || !line_) {
    v.charset = screen_.charset();
    return;
  }
  if (utf8) v.charset = Charset::utf8;
  else if (v.LINE == LineKind::telnet || v.GRAPHICS) v.charset = probe_charset();
  else v.charset = Charset::cp437;
  line_->set_charset(v.charset);
}

Charset Door::probe_charset() {
  SENDTEXT(kProbe);
  DRAINOUTPUT();
  CursorReport report;
  const std::int64_t began = clock_.tick_ms();
  char buf[QUEUE_SIZE];
  for (;;) {
    platform::Result<std::size_t> got = line_->read_some(buf, sizeof buf);
    if (got.ok()) take_received(report.feed(std::string_view(buf, got.value())));
    if (report.column() || line_gone() || clock_.tick_ms() - began >= kProbeMs) break;
    clock_.sleep_ms(kProbeSliceMs);
  }
  SENDTEXT(kBlankProbe);
  DRAINOUTPUT();
  return report.column() == kUtf8Column ? Charset::utf8 : Charset::cp437;
}

}  // namespace doors
