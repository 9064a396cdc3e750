/*
 * Builds boards out of a mask of existing cells, a mask of filled cells and a gem id for each
 * position. The factories fix the size and then add cells; afterwards a gem is written only where
 * a cell exists, so the filled mask stays inside the cell mask. Each change updates the mask and
 * the id together.
 */
#include "rules/board_model.h"

#include <algorithm>

namespace varnel {

namespace {
constexpr int kHexSide = 9;
constexpr int kHexRadius = 4;
}  // namespace

BoardModel::BoardModel(int rows, int cols)
    : rows_(std::clamp(rows, 1, kMaxSide)), cols_(std::clamp(cols, 1, kMaxSide)) {}

BoardModel BoardModel::square(int n) {
  BoardModel b(n, n);
  for (int r = 0; r < b.rows_; ++r) {
    for (int c = 0; c < b.cols_; ++c) b.addCell(r, c);
  }
  return b;
}

BoardModel BoardModel::hex() {
  BoardModel b(kHexSide, kHexSide);
  b.hex_ = true;
  for (int r = 0; r < kHexSide; ++r) {
    // Row 0 spans columns 0 to 4, row 4 spans 0 to 8 and row 8 spans 4 to 8, which makes 61 cells
    // in all.
    const int first = std::max(0, r - kHexRadius);
    const int last = std::min(kHexSide - 1, r + kHexRadius);
    for (int c = first; c <= last; ++c) b.addCell(r, c);
  }
  return b;
}

BoardModel BoardModel::fromCells(int rows, int cols, std::span<const Cell> cells, bool hexagonal) {
  BoardModel b(rows, cols);
  b.hex_ = hexagonal;
  for (const Cell& cell : cells) b.addCell(cell.row, cell.col);
  return b;
}

void BoardModel::addCell(int r, int c) {
  if (r < 0 || r >= rows_ || c < 0 || c >= cols_) return;
  cells_.set(GridBits::index(r, c));
}

void BoardModel::setGem(int r, int c, int id) {
  if (!hasCell(r, c)) return;
  const int bit = GridBits::index(r, c);
  if (id <= 0) {
    filled_.reset(bit);
    gems_[bit] = 0;
  } else {
    filled_.set(bit);
    // Capped first, because the cast to a byte would wrap: 256 would be stored as 0.
    gems_[bit] = static_cast<std::uint8_t>(std::min(id, 255));
  }
}

void BoardModel::fill(int r, int c, int gemId) {
  if (!hasCell(r, c)) return;
  const int bit = GridBits::index(r, c);
  filled_.set(bit);
  gems_[bit] = static_cast<std::uint8_t>(std::clamp(gemId, 0, 255));
}

void BoardModel::clearAll() {
  filled_ = GridBits{};
  gems_.fill(0);
}

int BoardModel::listIndex(int r, int c) const {
  if (!hasCell(r, c)) return -1;
  return cells_.countBelow(GridBits::index(r, c));
}

}  // namespace varnel
