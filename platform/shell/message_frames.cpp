#include "platform/shell/message_frames.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>

namespace platform::shell {

std::string framed(std::string_view bytes) {
  std::string out(4, '\0');
  const auto n = static_cast<std::uint32_t>(bytes.size());
  for (int i = 0; i < 4; ++i) out[static_cast<std::size_t>(i)] = static_cast<char>((n >> (8 * i)) & 0xFF);
  out.append(bytes);
  return out;
}

std::uint32_t framed_length(std::string_view head) {
  assert(head.size() >= 4);
  std::uint32_t n = 0;
  for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<unsigned char>(head[static_cast<std::size_t>(i)]);
  return n;
}

bool take_message(std::string& buf, std::string& out) {
  if (buf.size() < 4) return false;
  const std::uint32_t n = framed_length(buf);
  if (buf.size() < 4 + static_cast<std::size_t>(n)) return false;
  out.assign(buf, 4, n);
  buf.erase(0, 4 + static_cast<std::size_t>(n));
  return true;
}

bool send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

bool MessageReader::next(std::string& message) {
  while (!take_message(buf_, message)) {
    if (buf_.size() >= 4 && framed_length(buf_) > max_) return false;
    char chunk[16384];
    const ssize_t got = ::read(fd_, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    buf_.append(chunk, static_cast<std::size_t>(got));
  }
  return true;
}

}  // namespace platform::shell
