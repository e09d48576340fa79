#pragma once
// The PC's 80 x 25 text screen as cells: a code page 437 character and an
// attribute byte (foreground in bits 0-3, background in bits 4-6, blink or
// bright background in bit 7). Rows and columns count from 0 here, as the
// windowing layer counts them.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::term {

inline constexpr int kColumns = 80;
inline constexpr int kRows = 25;

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

constexpr std::uint8_t attribute(int foreground, int background) {
  return static_cast<std::uint8_t>(((background & 15) << 4) | (foreground & 15));
}

class CellBuffer {
 public:
  CellBuffer() = default;

  const Cell& at(int row, int column) const { return cells_[index(row, column)]; }
  // Writes the text from (row, column) on, cut at the right edge; nothing
  // outside the screen is touched.
  void put_text(int row, int column, std::string_view cp437, std::uint8_t attr);
  void put_cell(int row, int column, Cell c);
  void clear(std::uint8_t attr = 0x07);

  // A row's characters (code page 437 bytes) and attributes, 80 of each.
  std::string row_text(int row) const;
  std::string row_attributes(int row) const;

  bool operator==(const CellBuffer&) const = default;

 private:
  static constexpr std::size_t index(int row, int column) {
    return static_cast<std::size_t>(row) * kColumns + static_cast<std::size_t>(column);
  }
  static constexpr bool inside(int row, int column) {
    return row >= 0 && row < kRows && column >= 0 && column < kColumns;
  }
  std::array<Cell, kRows * kColumns> cells_{};
};

}  // namespace platform::term
