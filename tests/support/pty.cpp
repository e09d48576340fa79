/*
 * Opens a pseudo-terminal pair and plays the far end of the line through the master. `slave` is
 * the path for the program under test, while `held` keeps that side open so that settings() can
 * still read it after the program has closed it. hang_up() sets master to -1, which makes
 * read_all() return nothing and keeps the destructor from closing it twice.
 */
#include "tests/support/pty.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace testing_support {

Pty::Pty() {
  master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) throw std::runtime_error("no pty");
  slave = ptsname(master);
  // O_NOCTTY keeps the line from becoming the test's own controlling terminal.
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
  // The wait starts afresh after each chunk, so a steady sender can hold this far longer than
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
  // Searches all that has come so far, so text split over two reads is found. On a timeout the
  // caller gets what there is and must check it.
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
  master = -1;
}

}  // namespace testing_support
