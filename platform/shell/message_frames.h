#pragma once
// The messages between a worker and its child over their socket: each is
// its length and its bytes,
//
//   offset  size  field
//   0       4     n, least significant byte first
//   4       n     the bytes
//
// sent whole (MSG_NOSIGNAL: a peer gone is an error, never SIGPIPE) and
// taken off the front of what was received once whole.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::shell {

// The message of `bytes`.
std::string framed(std::string_view bytes);
// The length a message starting `head` announces. REQUIRES: head.size() >= 4.
std::uint32_t framed_length(std::string_view head);
// Takes the first whole message off the front of `buf` into `out`; false
// while none is whole.
bool take_message(std::string& buf, std::string& out);
// False when the socket fails (its peer gone).
bool send_all(int fd, std::string_view bytes);

// Messages read from a socket as they come, several at once when they were
// sent ahead.
class MessageReader {
 public:
  MessageReader(int fd, std::size_t max_length) : fd_(fd), max_(max_length) {}
  // The next message; false at the end of the socket, or for a message
  // longer than the bound.
  bool next(std::string& message);

 private:
  int fd_;
  std::size_t max_;
  std::string buf_;
};

}  // namespace platform::shell
