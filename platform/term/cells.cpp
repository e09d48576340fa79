#include "platform/term/cells.h"

namespace platform::term {

void CellBuffer::put_cell(int row, int column, Cell c) {
  if (inside(row, column)) cells_[index(row, column)] = c;
}

void CellBuffer::put_text(int row, int column, std::string_view cp437, std::uint8_t attr) {
  for (std::size_t i = 0; i < cp437.size(); ++i) {
    put_cell(row, column + static_cast<int>(i), {static_cast<std::uint8_t>(cp437[i]), attr});
  }
}

void CellBuffer::clear(std::uint8_t attr) { cells_.fill(Cell{' ', attr}); }

std::string CellBuffer::row_text(int row) const {
  std::string out;
  // at() does no range check, so a bad row has to be turned away before the loop.
  if (row < 0 || row >= kRows) return out;
  for (int c = 0; c < kColumns; ++c) out.push_back(static_cast<char>(at(row, c).ch));
  return out;
}

std::string CellBuffer::row_attributes(int row) const {
  std::string out;
  if (row < 0 || row >= kRows) return out;
  for (int c = 0; c < kColumns; ++c) out.push_back(static_cast<char>(at(row, c).attr));
  return out;
}

}  // namespace platform::term
