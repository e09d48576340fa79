#pragma once
// The telnet protocol on a caller's socket, as a server that echoes for
// itself: at the start it offers to echo and to suppress go-ahead, so that
// the caller's client sends every key as it is typed; it refuses every
// other option; it strips all negotiation from what the caller sends and
// reads CR NUL and CR LF as one Enter (CR); it doubles the byte 255 in what
// it sends. The bytes of the door pass otherwise unchanged.
//
// Options are negotiated as RFC 1143 says (each side of each option is NO,
// YES, or waiting for the answer to a request), so that only a change of
// state is ever answered: a request for the state an option is in gets no
// answer, and neither does a request refused before (the peer was told),
// so that a peer repeating one request can make the server send nothing
// more than one answer. The server asks once, at the start, and never
// changes its mind after, so the method's queue of a second request is not
// needed.

#include <array>
#include <cstdint>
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
  // One side of one option.
  enum class Side : std::uint8_t { no, yes, want_no, want_yes };
  struct Option {
    Side side = Side::no;
    bool refused = false;  // a request for it was refused: it is not answered again
  };
  void option(unsigned char verb, unsigned char opt, std::string& replies);
  // A request to enable (`on`) or disable a side; `agree` says whether the
  // server takes it on; `yes`/`no` are the verbs that answer it.
  static void request(Option& o, bool on, bool agree, unsigned char yes, unsigned char no, unsigned char opt,
                      std::string& replies);
  State state_ = State::data;
  unsigned char verb_ = 0;
  std::array<Option, 256> ours_{};    // options the server does (its WILL, the client's DO)
  std::array<Option, 256> theirs_{};  // options the client does (its WILL, the server's DO)
};

}  // namespace platform::line
