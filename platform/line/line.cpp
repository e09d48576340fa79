#include "platform/line/line.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/line/descriptor.h"
#include "platform/sys/environment.h"

namespace platform::line {
namespace {

// What the line holds back for a peer that does not read (telnet answers,
// escaped output a full socket did not take). Only a peer that sends and
// never reads comes near it: past it the peer counts as gone.
constexpr std::size_t kHeldBackMax = 64 * 1024;

// Terminal settings to put back on the way out, whatever the way.
struct Saved {
  int fd;
  termios settings;
  int flags;
};
std::vector<Saved> g_saved;
bool g_hooks = false;

void restore_all() {
  for (const Saved& s : g_saved) {
    tcsetattr(s.fd, TCSANOW, &s.settings);
    fcntl(s.fd, F_SETFL, s.flags);
  }
  g_saved.clear();
}

void on_signal(int sig) {
  restore_all();
  signal(sig, SIG_DFL);
  raise(sig);
}

void install_hooks() {
  if (g_hooks) return;
  g_hooks = true;
  std::atexit(restore_all);  // the fatal report and run-time errors end through exit()
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) signal(sig, on_signal);
}

void forget(int fd) {
  for (auto it = g_saved.begin(); it != g_saved.end(); ++it) {
    if (it->fd == fd) {
      tcsetattr(fd, TCSANOW, &it->settings);
      fcntl(fd, F_SETFL, it->flags);
      g_saved.erase(it);
      return;
    }
  }
}

// Raw mode on a terminal, its speed and framing as they were; non-blocking.
// A socket is left as it is: it is read and written with MSG_DONTWAIT, since
// its flags live on the open file it shares with the board that handed it
// down, whose next blocking read must not fail when the door has ended
// (however it ended: a kill leaves no chance to put flags back).
void make_raw(int fd) {
  if (descriptor_kind(fd) == Descriptor::socket) return;
  const int flags = fcntl(fd, F_GETFL);
  termios t{};
  if (isatty(fd) && tcgetattr(fd, &t) == 0) {
    g_saved.push_back({fd, t, flags});
    install_hooks();
    termios raw = t;
    raw.c_iflag &= static_cast<tcflag_t>(~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF));
    raw.c_oflag &= static_cast<tcflag_t>(~OPOST);
    raw.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHONL | ICANON | ISIG | IEXTEN));
    // With VMIN 1 a read of an empty line is EAGAIN (the descriptor does not
    // block), so that a read of 0 bytes means the end of the connection.
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &raw);
  } else if (flags >= 0) {
    g_saved.push_back({fd, t, flags});
    install_hooks();
  }
  if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

ssize_t read_now(int fd, bool socket, void* data, std::size_t n) {
  return socket ? ::recv(fd, data, n, MSG_DONTWAIT) : ::read(fd, data, n);
}

ssize_t write_now(int fd, bool socket, const void* data, std::size_t n) {
  return socket ? ::send(fd, data, n, MSG_DONTWAIT | MSG_NOSIGNAL) : ::write(fd, data, n);
}

bool has_modem_status(int fd) {
  int bits = 0;
  return isatty(fd) && ioctl(fd, TIOCMGET, &bits) == 0;
}

}  // namespace

bool stdio_line_is_terminal() {
  if (!isatty(STDIN_FILENO)) return false;
  for (int port = 1; port <= 4; ++port) {
    if (environment("KAVO_COM" + std::to_string(port)) == "stdio") return true;
  }
  return false;
}

Result<std::unique_ptr<Line>> Line::open_port(int port) {
  if (port < 1 || port > 4) return Status::dos_error(EINVAL, dos::kInvalidData);
  std::string device = environment("KAVO_COM" + std::to_string(port));
  if (device.empty()) device = "/dev/ttyS" + std::to_string(port - 1);
  return open_device(device);
}

Result<std::unique_ptr<Line>> Line::open_device(const std::string& device) {
  // A caller who hangs up a socket or a pipe must end the door as a lost
  // carrier does, not kill it by the signal of a write to a closed peer:
  // the write then fails with EPIPE, which write_some takes as the hang-up.
  signal(SIGPIPE, SIG_IGN);
  std::unique_ptr<Line> line(new Line());
  line->device_ = device;
  if (device == "stdio") {
    line->in_ = STDIN_FILENO;
    line->out_ = STDOUT_FILENO;
    line->in_socket_ = descriptor_kind(line->in_) == Descriptor::socket;
    line->out_socket_ = descriptor_kind(line->out_) == Descriptor::socket;
    make_raw(line->in_);
    if (line->out_ != line->in_) make_raw(line->out_);
  } else {
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return Status::from_errno(errno);
    line->in_ = line->out_ = fd;
    line->owns_fds_ = true;
    make_raw(fd);
    line->modem_status_ = has_modem_status(fd);
  }
  return line;
}

Line::Line() = default;

Result<std::unique_ptr<Line>> Line::open_telnet_socket(int fd) {
  signal(SIGPIPE, SIG_IGN);  // as for every line: a closed socket is a hang-up
  const Descriptor kind = descriptor_kind(fd);
  if (kind == Descriptor::not_open) return Status::dos_error(EBADF, dos::kInvalidHandle);
  if (kind != Descriptor::socket) return Status::dos_error(ENOTSOCK, dos::kInvalidHandle);
  std::unique_ptr<Line> line(new Line());
  line->device_ = "socket " + std::to_string(fd);
  line->in_ = line->out_ = fd;
  line->in_socket_ = line->out_socket_ = true;
  line->owns_fds_ = true;
  fcntl(fd, F_SETFD, FD_CLOEXEC);  // the descriptor's own flag, not the shared open file's
  line->telnet_ = std::make_unique<TelnetFilter>();
  line->hold_back(line->telnet_->opening());
  return line;
}

void Line::hold_back(const std::string& bytes) {
  if (output_gone_) return;
  pending_ += bytes;
  if (pending_.size() > kHeldBackMax) {
    pending_.clear();
    hung_up_ = output_gone_ = true;
    return;
  }
  flush_pending();
}

bool Line::flush_pending() {
  while (!pending_.empty() && !output_gone_) {
    const ssize_t w = write_now(out_, out_socket_, pending_.data(), pending_.size());
    if (w > 0) {
      pending_.erase(0, static_cast<std::size_t>(w));
      continue;
    }
    if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return false;
    hung_up_ = output_gone_ = true;
  }
  return pending_.empty();
}

Line::~Line() {
  // What the door sent last (its goodbye) still goes, for a moment at most.
  for (int tries = 0; !pending_.empty() && !flush_pending() && tries < 20; ++tries) {
    pollfd p{out_, POLLOUT, 0};
    poll(&p, 1, 50);
  }
  if (in_ >= 0) forget(in_);
  if (out_ >= 0 && out_ != in_) forget(out_);
  if (owns_fds_ && in_ >= 0) ::close(in_);
}

Result<std::size_t> Line::write_some(const void* data, std::size_t n) {
  // Nothing more goes to a line a write found gone. (A caller whose input
  // ended may still read what is sent.)
  if (out_ < 0 || output_gone_) return Status::from_errno(EIO);
  const std::string_view text(static_cast<const char*>(data), n);
  if (telnet_) {
    // The escaped bytes are taken whole once what was held back has gone.
    if (!flush_pending()) return output_gone_ ? Result<std::size_t>(Status::from_errno(EPIPE)) : std::size_t{0};
    if (charset_ == Charset::utf8) {
      encoded_.clear();
      append_terminal_utf8(encoded_, text);
      hold_back(encoded_);  // UTF-8 holds no byte 255 to escape
    } else {
      hold_back(TelnetFilter::escape(text));
    }
    if (output_gone_) return Status::from_errno(EPIPE);
    return n;
  }
  if (charset_ == Charset::utf8) return write_utf8(text);
  const ssize_t w = write_now(out_, out_socket_, data, n);
  if (w >= 0) return static_cast<std::size_t>(w);
  if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return std::size_t{0};
  const int err = errno;
  hung_up_ = output_gone_ = true;
  return Status::from_errno(err);
}

Result<std::size_t> Line::write_utf8(std::string_view text) {
  if (!flush_pending()) return output_gone_ ? Result<std::size_t>(Status::from_errno(EPIPE)) : std::size_t{0};
  encoded_.clear();
  append_terminal_utf8(encoded_, text);
  const ssize_t w = write_now(out_, out_socket_, encoded_.data(), encoded_.size());
  if (w < 0) {
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return std::size_t{0};
    const int err = errno;
    hung_up_ = output_gone_ = true;
    return Status::from_errno(err);
  }
  // The characters whose bytes all went; one cut by the write is taken too,
  // its rest held back, so that the ring never sends half a character twice.
  const auto sent = static_cast<std::size_t>(w);
  std::size_t taken = 0, end = 0;
  while (taken < text.size() && end < sent) end += terminal_utf8_size(static_cast<unsigned char>(text[taken++]));
  if (end > sent) pending_.assign(encoded_, sent, end - sent);
  return taken;
}

Result<std::size_t> Line::read_some(void* data, std::size_t n) {
  if (hung_up_ || in_ < 0) return std::size_t{0};
  const ssize_t r = read_now(in_, in_socket_, data, n);
  if (r > 0 && (telnet_ || charset_ == Charset::utf8)) {
    std::string kept(static_cast<const char*>(data), static_cast<std::size_t>(r));
    if (telnet_) {
      std::string replies;
      kept = telnet_->input(kept, replies);
      hold_back(replies);
    }
    // Code page 437 takes no more bytes than the UTF-8 that spelled it.
    if (charset_ == Charset::utf8) kept = typed_.take(kept);
    kept.copy(static_cast<char*>(data), kept.size());
    return kept.size();
  }
  if (r > 0) return static_cast<std::size_t>(r);
  if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return std::size_t{0};
  hung_up_ = true;  // end of input, or the other side closed (EIO on a pty)
  return std::size_t{0};
}

bool Line::carrier() {
  if (hung_up_ || in_ < 0) return false;
  if (modem_status_) {
    int bits = 0;
    if (ioctl(in_, TIOCMGET, &bits) == 0 && (bits & TIOCM_CD) == 0) return false;
  }
  // A hang-up shows as an event; what arrived before it is still to be read.
  pollfd p{in_, POLLIN, 0};
  if (poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR)) && !(p.revents & POLLIN)) {
    hung_up_ = true;
    return false;
  }
  return true;
}

void Line::hang_up() {
  if (modem_status_) {
    int dtr = TIOCM_DTR;
    ioctl(in_, TIOCMBIC, &dtr);
    usleep(500000);  // long enough for any modem to see it
    ioctl(in_, TIOCMBIS, &dtr);
  } else if (owns_fds_ && in_ >= 0) {
    forget(in_);
    ::close(in_);
    in_ = out_ = -1;
  }
  hung_up_ = true;
}

void Line::wait_input(int ms) {
  if (in_ < 0) return;
  pollfd p{in_, POLLIN, 0};
  poll(&p, 1, ms);
}

}  // namespace platform::line
