// The serial side of the door: the two rings, flow control and the line.

#include "doors/door.h"

#include "platform/fs/run_time_error.h"

namespace doors {

namespace {
constexpr int kSliceMs = 10;
// How long the door's last words may wait for a line that does not take
// them (a caller whose client stopped reading) before they are dropped:
// long enough for a slow modem to take what the ring holds.
constexpr std::int64_t kGoodbyeMs = 10 * 1000;
}  // namespace

void QUEUE_REC::put(char c) {
  DATA[NEXT_IN] = c;
  NEXT_IN = NEXT_IN == QUEUE_SIZE ? 1 : NEXT_IN + 1;
  ++COUNT;
}

char QUEUE_REC::take() {
  const char c = DATA[NEXT_OUT];
  NEXT_OUT = NEXT_OUT == QUEUE_SIZE ? 1 : NEXT_OUT + 1;
  --COUNT;
  return c;
}

Door::Door(platform::Clock& clock, platform::line::LocalScreen& screen, LineOpener opener)
    : clock_(clock), screen_(screen), opener_(std::move(opener)) {
  if (!opener_) opener_ = [](int port) { return platform::line::Line::open_port(port); };
}

Door::~Door() = default;

void Door::OPENPORT(int port) {
  v.COM_CHAN = static_cast<std::uint16_t>(port);
  if (port < 1 || port > 4) return;
  RXQUE.clear();
  TXQUE.clear();
  XOFF_ACTIVE = XMIT_ACTIVE = false;
  if (v.LOCAL) return;
  const std::string what = "COM" + std::to_string(port);
  platform::Result<std::unique_ptr<platform::line::Line>> line = opener_(port);
  // A BBS that names a port the door cannot open has a caller waiting on a
  // line nobody answers: end at once, so that the BBS takes the line back.
  if (!line.ok()) platform::run_time_error("opening", what, line.status());
  line_ = std::move(line).value();
  RXQUE.clear();
}

bool Door::OPENTELNET() {
  v.COM_CHAN = 0;
  RXQUE.clear();
  TXQUE.clear();
  XOFF_ACTIVE = XMIT_ACTIVE = false;
  if (v.LOCAL) return true;
  platform::Result<std::unique_ptr<platform::line::Line>> line = platform::line::Line::open_telnet_socket(v.SOCKET);
  if (!line.ok()) return false;
  line_ = std::move(line).value();
  return true;
}

void Door::CLOSEPORT() {
  if (v.LOCAL || !line_) return;
  closing_ = true;  // the door's end: its last output waits no longer than any goodbye
  DRAINOUTPUT();
  line_.reset();  // the line's settings go back as they were found
}

// Receives what has arrived: Ctrl-S stops the output until the next
// character (which is not kept), Ctrl-K drops the output and answers the
// waiting prompt with a carriage return, the carrier mark is never data,
// and a full ring drops what comes.
void Door::receive() {
  char buf[QUEUE_SIZE];
  platform::Result<std::size_t> got = line_->read_some(buf, sizeof buf);
  if (!got.ok()) return;
  take_received(std::string_view(buf, got.value()));
}

void Door::take_received(std::string_view bytes) {
  for (const char c : bytes) {
    if (XOFF_ACTIVE) {
      XOFF_ACTIVE = false;
    } else if (c == kCtrlS) {
      XOFF_ACTIVE = true;
    } else if (c == kCtrlK) {
      TXQUE.clear();
      add_pending_key('\r');
    } else if (c != CARRIER_LOST && !RXQUE.full()) {
      RXQUE.put(c);
    }
  }
}

// Hands the ring to the line as far as the line takes it.
void Door::transmit() {
  XMIT_ACTIVE = TXQUE.COUNT > 0 && !XOFF_ACTIVE;
  while (XMIT_ACTIVE) {
    char buf[QUEUE_SIZE];
    std::uint16_t n = 0;
    // Contiguous run from NEXT_OUT, taken out only as far as the line accepts.
    std::uint16_t at = TXQUE.NEXT_OUT;
    while (n < TXQUE.COUNT) {
      buf[n++] = TXQUE.DATA[at];
      at = at == QUEUE_SIZE ? 1 : at + 1;
    }
    platform::Result<std::size_t> sent = line_->write_some(buf, n);
    if (!sent.ok()) {
      TXQUE.clear();  // the peer is gone: nothing more can be delivered
      return;
    }
    for (std::size_t i = 0; i < sent.value(); ++i) TXQUE.take();
    if (sent.value() == 0) return;
    XMIT_ACTIVE = TXQUE.COUNT > 0 && !XOFF_ACTIVE;
  }
}

void Door::interrupt_work() {
  if (!line_) return;
  receive();
  transmit();
}

bool Door::line_gone() { return !line_ || !line_->carrier(); }

void Door::SERVICEPORT() {
  if (TXQUE.COUNT > 0 && !v.LOCAL) interrupt_work();
}

void Door::SENDTEXT(std::string_view text) {
  if (TXQUE.COUNT > kHighWater) THROTTLEOUTPUT();
  for (char c : text) {
    // A text longer than the ring's room waits for the line, never overwrites.
    if (TXQUE.full()) {
      wait_output(kLowWater);
      // The line is gone, or the wait ended the door: the rest is dropped.
      if (TXQUE.full() || v.DUMP_USER) return;
    }
    TXQUE.put(c);
  }
  SERVICEPORT();
}

// Waits until no more than `until` characters are pending. A lost carrier
// ends the wait, and so do the limits below.
void Door::wait_output(std::uint16_t until) {
  while (TXQUE.COUNT > until) {
    if (v.LOCAL || line_gone()) {
      TXQUE.clear();
      return;
    }
    SERVICEPORT();
    if (TXQUE.COUNT <= until) return;
    if (output_wait_over()) return;
    GIVESLICE();
  }
}

// Output the door waits for may be held for ever: by a Ctrl-S and then
// silence, or by a line that takes nothing (a telnet caller whose client
// stopped reading fills the socket, and no key ever comes). So the limits
// of a prompt run on while the door waits: at the end of the caller's time
// or of the input limit the pending output is dropped and the door ends as
// at a prompt, its message sent past a Ctrl-S. Once the door is ending, its
// last words wait for a line that takes nothing no longer than kGoodbyeMs
// in all, and not at all behind a Ctrl-S.
bool Door::output_wait_over() {
  if (v.DUMP_USER || closing_) return goodbye_over();
  const bool call_over = v.TLIMIT - minutes_since(v.ONTIME) <= 0;
  const bool input_over = kInputMinutes - minutes_since(v.ON_INPUT_TIME) <= 0;
  if (!call_over && !input_over) return false;
  TXQUE.clear();
  XOFF_ACTIVE = false;
  if (call_over) {
    CHECKCALLTIME();
  } else {
    v.NOTIFIED = v.NOTIF2 = true;  // bells nobody could hear while the output was held
    CHECKINPUTTIME();
  }
  return true;
}

bool Door::goodbye_over() {
  if (ending_since_ < 0) ending_since_ = clock_.tick_ms();
  if (!XOFF_ACTIVE && clock_.tick_ms() - ending_since_ < kGoodbyeMs) return false;
  TXQUE.clear();
  line_->drop_pending();
  return true;
}

void Door::THROTTLEOUTPUT() { wait_output(kLowWater); }
void Door::DRAINOUTPUT() { wait_output(0); }

bool Door::REMOTEREADY() {
  interrupt_work();
  return RXQUE.COUNT > 0;
}

char Door::READREMOTE() {
  while (!REMOTEREADY()) {
    GIVESLICE();
    if (line_gone()) {
      XOFF_ACTIVE = false;
      return CARRIER_LOST;
    }
  }
  return RXQUE.take();
}

void Door::GIVESLICE() { clock_.sleep_ms(kSliceMs); }

void Door::add_pending_key(char c) {
  if (v.PENDING_KEYS.size() < kPendingKeysMax) v.PENDING_KEYS.push_back(c);
}

}  // namespace doors
