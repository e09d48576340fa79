#pragma once
// SPLITDESC: a description cut into the 50-character lines of description
// records, at blanks.

#include <array>
#include <string>
#include <string_view>

namespace bbslists {

inline constexpr int kMaxPieces = 7;
inline constexpr std::size_t kPieceLength = 50;

// The pieces, entries 1 to 20 (0 unused); only 1 to 7 are ever filled.
struct PieceTable {
  std::array<std::string, 21> piece;
};

// Cuts `text` into 1 to 7 pieces and returns their count. While the rest is
// longer than 45 characters (and fewer than six pieces are cut), a piece
// ends at the last blank at positions 46 down to 2, the blank included; with
// no blank there it is the first 46 characters. The last piece is the rest
// cut to 50 characters, so a very long text loses its end.
int SPLITDESC(std::string_view text, PieceTable& table);

}  // namespace bbslists
