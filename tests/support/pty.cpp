/*
 * Gives a test the far end of a line, either a pseudo-terminal or a local socket pair, and keeps
 * the program's end open as well. What the test types or sends goes in at its own end, and output
 * is drained there under poll or without waiting. Constructors throw when the pair can't be made;
 * destructors close whichever ends are still open.
 */
#include "tests/support/pty.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace testing_support {

Pty::Pty() {
  master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) throw std::runtime_error("no pty");
  slave = ptsname(master);
  // O_NOCTTY keeps the line from becoming the test's controlling terminal. This descriptor also
  // lets settings() read the line after the program has closed its own.
  held = ::open(slave.c_str(), O_RDWR | O_NOCTTY);
  termios t{};
  tcgetattr(held, &t);
  cfsetspeed(&t, B2400);
  tcsetattr(held, TCSANOW, &t);
}

Pty::~Pty() {
  if (master >= 0) ::close(master);
  if (held >= 0) ::close(held);
}

std::string Pty::read_all(int quiet_ms) {
  std::string out;
  char buf[4096];
  pollfd p{master, POLLIN, 0};
  // The silence is timed afresh after each chunk, so a steady talker can hold this well past
  // quiet_ms.
  while (master >= 0 && poll(&p, 1, quiet_ms) > 0 && (p.revents & POLLIN)) {
    ssize_t n = ::read(master, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

std::string Pty::read_until(const std::string& text, int timeout_ms) {
  std::string out;
  char buf[4096];
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  // Searches all that has been read, so a text split over two reads is still found; bytes that
  // came after it are returned too.
  while (out.find(text) == std::string::npos && std::chrono::steady_clock::now() < end) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0 || !(p.revents & POLLIN)) continue;
    ssize_t n = ::read(master, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

void Pty::type(const std::string& keys) {
  if (::write(master, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
    throw std::runtime_error("typing failed");
  }
}

termios Pty::settings() {
  termios t{};
  tcgetattr(held, &t);
  return t;
}

void Pty::hang_up() {
  if (master >= 0) ::close(master);
  // Keeps the destructor from closing the same number twice, and makes read_all return at once
  // with nothing.
  master = -1;
}

CallerSocket::CallerSocket(bool small) {
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) throw std::runtime_error("no socket pair");
  door = sv[0];
  caller = sv[1];
  if (small) {
    const int least = 1;  // the system rounds up to its minimum
    setsockopt(door, SOL_SOCKET, SO_SNDBUF, &least, sizeof least);
    setsockopt(caller, SOL_SOCKET, SO_RCVBUF, &least, sizeof least);
  }
}

CallerSocket::~CallerSocket() {
  if (door >= 0) ::close(door);
  if (caller >= 0) ::close(caller);
}

std::string CallerSocket::read_now() {
  std::string out;
  char buf[4096];
  for (ssize_t n; (n = ::recv(caller, buf, sizeof buf, MSG_DONTWAIT)) > 0;) out.append(buf, static_cast<std::size_t>(n));
  return out;
}

std::size_t CallerSocket::send_now(const std::string& bytes) {
  // With MSG_NOSIGNAL a closed door gives an error instead of a SIGPIPE that would kill the test;
  // that and a full buffer both return 0.
  const ssize_t n = ::send(caller, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

bool CallerSocket::door_end_non_blocking() const { return (fcntl(door, F_GETFL) & O_NONBLOCK) != 0; }

}  // namespace testing_support
