#pragma once
// The telnet protocol on a caller's socket, as a server that echoes for
// itself: at the start it offers to echo and to suppress go-ahead, so that
// the caller's client sends every key as it is typed; it refuses every
// other option; it strips all negotiation from what the caller sends and
// reads CR NUL and CR LF as one Enter (CR); it doubles the byte 255 in what
// it sends. The bytes of the door pass otherwise unchanged.

#include <array>
#include <string>
#include <string_view>

namespace platform::line {

class TelnetFilter {
 public:
  // What the server sends first: WILL ECHO, WILL SUPPRESS-GO-AHEAD.
  std::string opening();
  // The caller's data in `raw`, with the answers to its negotiation
  // appended to `replies`. A sequence cut between two reads is finished by
  // the next.
  std::string input(std::string_view raw, std::string& replies);
  // Bytes to send for `data`.
  static std::string escape(std::string_view data);

 private:
  enum class State { data, iac, option, subnegotiation, sub_iac, after_cr };
  void option(unsigned char verb, unsigned char opt, std::string& replies);
  State state_ = State::data;
  unsigned char verb_ = 0;
  std::array<bool, 256> ours_{};    // options we do
  std::array<bool, 256> theirs_{};  // options the client does
};

}  // namespace platform::line
