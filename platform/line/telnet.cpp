#include "platform/line/telnet.h"

namespace platform::line {
namespace {

constexpr unsigned char kIac = 255, kDont = 254, kDo = 253, kWont = 252, kWill = 251, kSb = 250, kSe = 240;
constexpr unsigned char kEcho = 1, kSuppressGoAhead = 3;

std::string command(unsigned char verb, unsigned char opt) {
  return std::string{static_cast<char>(kIac), static_cast<char>(verb), static_cast<char>(opt)};
}

bool we_support(unsigned char opt) { return opt == kEcho || opt == kSuppressGoAhead; }

}  // namespace

std::string TelnetFilter::opening() {
  ours_[kEcho].side = ours_[kSuppressGoAhead].side = Side::want_yes;
  return command(kWill, kEcho) + command(kWill, kSuppressGoAhead);
}

void TelnetFilter::request(Option& o, bool on, bool agree, unsigned char yes, unsigned char no, unsigned char opt,
                           std::string& replies) {
  switch (o.side) {
    case Side::no:
      if (!on) return;  // off already
      if (agree) {
        o.side = Side::yes;
        replies += command(yes, opt);
      } else if (!o.refused) {
        o.refused = true;
        replies += command(no, opt);
      }
      return;
    case Side::yes:
      if (on) return;  // on already
      o.side = Side::no;
      replies += command(no, opt);
      return;
    case Side::want_yes:  // the answer to the server's own request
      o.side = on ? Side::yes : Side::no;
      return;
    case Side::want_no:
      o.side = Side::no;
      return;
  }
}

void TelnetFilter::option(unsigned char verb, unsigned char opt, std::string& replies) {
  switch (verb) {
    case kDo: request(ours_[opt], true, we_support(opt), kWill, kWont, opt, replies); break;
    case kDont: request(ours_[opt], false, true, kWill, kWont, opt, replies); break;
    case kWill: request(theirs_[opt], true, opt == kSuppressGoAhead, kDo, kDont, opt, replies); break;
    case kWont: request(theirs_[opt], false, true, kDo, kDont, opt, replies); break;
    default: break;
  }
}

// Each raw byte yields at most one data byte, so the result is never longer than raw;
// Line::read_some relies on this when it copies the result back into its own buffer.
std::string TelnetFilter::input(std::string_view raw, std::string& replies) {
  std::string data;
  for (const char ch : raw) {
    const auto c = static_cast<unsigned char>(ch);
    switch (state_) {
      case State::after_cr:
        state_ = State::data;
        // The CR was already delivered. Any other byte falls through as ordinary input, so a 255
        // here still starts a command.
        if (c == 0 || c == '\n') break;  // the rest of one Enter
        [[fallthrough]];
      case State::data:
        if (c == kIac) {
          state_ = State::iac;
        } else {
          data.push_back(ch);
          if (c == '\r') state_ = State::after_cr;
        }
        break;
      case State::iac:
        // A doubled 255 stands for one data byte of that value.
        if (c == kIac) {
          data.push_back(ch);
          state_ = State::data;
        } else if (c >= kWill && c <= kDont) {
          verb_ = c;
          state_ = State::option;
        } else {
          state_ = c == kSb ? State::subnegotiation : State::data;  // NOP, GA, AYT ... carry no data
        }
        break;
      case State::option:
        option(verb_, c, replies);
        state_ = State::data;
        break;
      case State::subnegotiation:
        if (c == kIac) state_ = State::sub_iac;
        break;
      case State::sub_iac:
        // Only 255 followed by 240 ends the block; after any other byte the skipping goes on.
        state_ = c == kSe ? State::data : State::subnegotiation;
        break;
    }
  }
  return data;
}

std::string TelnetFilter::escape(std::string_view data) {
  std::string out;
  out.reserve(data.size());
  for (const char ch : data) {
    out.push_back(ch);
    // The bytes 65 255 66 go out as 65 255 255 66.
    if (static_cast<unsigned char>(ch) == kIac) out.push_back(ch);
  }
  return out;
}

}  // namespace platform::line
