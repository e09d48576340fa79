#include "bbslists/split_desc.h"

namespace bbslists {
namespace {

constexpr std::size_t kCutAbove = 45;   // a rest longer than this is cut
constexpr std::size_t kLastBlank = 46;  // the furthest position a cut blank may have

// The length of the next piece of `rest`: up to and including the last blank
// at positions 46 down to 2, or 46 characters when there is none.
std::size_t cut_length(std::string_view rest) {
  for (std::size_t pos = kLastBlank; pos >= 2; --pos) {
    if (rest[pos - 1] == ' ') return pos;
  }
  return kLastBlank;
}

}  // namespace

int SPLITDESC(std::string_view text, PieceTable& table) {
  int i = 0;
  std::string_view rest = text;
  while (rest.size() > kCutAbove && i < kMaxPieces - 1) {
    ++i;
    const std::size_t n = cut_length(rest);
    table.piece[static_cast<std::size_t>(i)] = std::string(rest.substr(0, std::min(n, kPieceLength)));
    rest.remove_prefix(n);
  }
  ++i;
  table.piece[static_cast<std::size_t>(i)] = std::string(rest.substr(0, kPieceLength));
  return i;
}

}  // namespace bbslists
