#include "platform/archive/member_queue.h"

#include <cassert>
#include <cstdint>
#include <new>

namespace platform::archive {
namespace {

// The child answers at its own look at the clock; the parent kills it only
// when it is stuck past that.
constexpr int kKillGraceMs = 250;
// The address space a reading may add, in units of the resident memory it
// may add: a decompressor reserves its whole dictionary (64 MB for 7-Zip's
// and xz's strongest settings) but fills it only as it unpacks.
constexpr std::size_t kAddressSpacePerMemory = 4;

// An answer as the child sends it:
//
//   offset  size  field
//   0       1     found (Found)
//   1       1     damage (Damage)
//   2       4     n: length of the name, least significant byte first
//   6       n     name
//   6 + n   rest  bytes
std::string encode(const MemberText& m) {
  std::string out;
  out.reserve(6 + m.name.size() + m.bytes.size());
  out.push_back(static_cast<char>(m.found));
  out.push_back(static_cast<char>(m.damage));
  const auto n = static_cast<std::uint32_t>(m.name.size());
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
  out += m.name;
  out += m.bytes;
  return out;
}

MemberText damaged(Damage d) { return {Found::damaged, {}, {}, d}; }

// Checked before use, as anything read from outside the process.
MemberText decode(const std::string& in) {
  if (in.size() < 6) return damaged(Damage::unreadable);
  const auto found = static_cast<unsigned char>(in[0]);
  const auto damage = static_cast<unsigned char>(in[1]);
  std::uint32_t n = 0;
  for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<unsigned char>(in[static_cast<std::size_t>(2 + i)]);
  if (found > static_cast<unsigned char>(Found::damaged) || damage > static_cast<unsigned char>(Damage::not_read) ||
      in.size() - 6 < n) {
    return damaged(Damage::unreadable);
  }
  return {static_cast<Found>(found), in.substr(6 + n), in.substr(6, n), static_cast<Damage>(damage)};
}

shell::Serve reading(std::vector<std::string> names, ReadBounds bounds) {
  return [names = std::move(names), bounds](std::string_view host_path) {
    try {
      return encode(read_top_level_member(std::string(host_path), names, bounds));
    } catch (const std::bad_alloc&) {
      return encode(damaged(Damage::memory));
    }
  };
}

}  // namespace

MemberQueue::MemberQueue(std::vector<std::string> names, const ReadBounds& bounds)
    : bounds_(bounds),
      worker_(reading(std::move(names), bounds),
              {bounds.memory, bounds.memory * kAddressSpacePerMemory, bounds.time_ms + kKillGraceMs}) {}

void MemberQueue::ask(const std::string& host_path) {
  assert(host_path.size() <= kMaxPath);
  worker_.send(host_path);
}

MemberText MemberQueue::answer() {
  const shell::Reply reply = worker_.receive();
  switch (reply.outcome) {
    case shell::Outcome::answered:
      return decode(reply.bytes);
    case shell::Outcome::timed_out:
      return damaged(Damage::time);
    case shell::Outcome::ended:
      return damaged(Damage::memory);
    case shell::Outcome::no_child:
      break;
  }
  return damaged(Damage::not_read);
}

}  // namespace platform::archive
