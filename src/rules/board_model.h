#pragma once
#include <array>
#include <cstdint>
#include <iterator>
#include <span>

#include "rules/grid_bits.h"

namespace varnel {

struct Cell {
  int row = 0;
  int col = 0;
  friend constexpr bool operator==(Cell, Cell) = default;
};

// What the rules compute on: which positions of the id grid have a cell and
// which cells hold a gem. The engine's cell records stay the truth for the
// scene; this mirrors their existence and filled state as bit masks.
// Positions outside the grid (negative or too large) count as "no cell".
class BoardModel {
 public:
  static constexpr int kMaxSide = GridBits::kSide;

  // A grid of rows x cols positions without any cell (each clamped to 1..16).
  BoardModel(int rows, int cols);

  // n x n board where every position has a cell.
  static BoardModel square(int n);
  // The 61-cell hexagon on a 9 x 9 grid: row r holds the columns
  // max(0, r - 4) .. min(8, r + 4).
  static BoardModel hex();
  // Board with exactly the given cells; positions outside the grid are ignored.
  static BoardModel fromCells(int rows, int cols, std::span<const Cell> cells, bool hexagonal = false);

  int rows() const { return rows_; }
  int cols() const { return cols_; }
  bool isHex() const { return hex_; }

  bool hasCell(int r, int c) const { return GridBits::inGrid(r, c) && cells_.test(GridBits::index(r, c)); }
  bool isFilled(int r, int c) const { return GridBits::inGrid(r, c) && filled_.test(GridBits::index(r, c)); }
  bool isEmptyCell(int r, int c) const { return hasCell(r, c) && !filled_.test(GridBits::index(r, c)); }
  // 0 for an empty cell, no cell, or a cell filled with an unknown gem.
  int gemAt(int r, int c) const { return isFilled(r, c) ? gems_[GridBits::index(r, c)] : 0; }

  // Id 0 empties the cell; 1..255 fills it. No effect where there is no cell.
  void setGem(int r, int c, int id);
  // Marks the cell filled even when the gem id is unknown (0), as a placed
  // piece whose picture has no id still occupies its cells.
  void fill(int r, int c, int gemId);
  void clearCell(int r, int c) { setGem(r, c, 0); }
  // Empties the cells of `bits` (a cleared line's, say) at once.
  void clearCells(const GridBits& bits) {
    const GridBits gone = bits & filled_;
    filled_ = andNot(filled_, gone);
    gone.forEach([this](int bit) { gems_[std::size_t(bit)] = 0; });
  }
  // Empties every cell.
  void clearAll();

  int cellCount() const { return cells_.count(); }
  int filledCount() const { return filled_.count(); }
  // Position of (r, c) in the row-major list of existing cells, or -1.
  int listIndex(int r, int c) const;

  const GridBits& cellBits() const { return cells_; }
  const GridBits& filledBits() const { return filled_; }
  GridBits emptyBits() const { return andNot(cells_, filled_); }

  // Existing cells in row-major order: for (Cell c : board.cells()) ...
  class CellIterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Cell;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = Cell;

    CellIterator() = default;
    CellIterator(const GridBits* bits, int bit) : bits_(bits), bit_(bit) { skip(); }
    Cell operator*() const { return {bit_ / GridBits::kStride, bit_ % GridBits::kStride}; }
    CellIterator& operator++() {
      ++bit_;
      skip();
      return *this;
    }
    CellIterator operator++(int) {
      CellIterator old = *this;
      ++*this;
      return old;
    }
    friend bool operator==(const CellIterator& a, const CellIterator& b) { return a.bit_ == b.bit_; }

   private:
    void skip() {
      while (bit_ < GridBits::kBits && !bits_->test(bit_)) ++bit_;
    }
    const GridBits* bits_ = nullptr;
    int bit_ = GridBits::kBits;
  };
  struct CellRange {
    const GridBits* bits;
    CellIterator begin() const { return {bits, 0}; }
    CellIterator end() const { return {bits, GridBits::kBits}; }
  };
  CellRange cells() const { return {&cells_}; }

  friend bool operator==(const BoardModel&, const BoardModel&) = default;

 private:
  void addCell(int r, int c);

  int rows_ = 0;
  int cols_ = 0;
  bool hex_ = false;
  GridBits cells_;
  GridBits filled_;
  std::array<std::uint8_t, GridBits::kBits> gems_{};
};

}  // namespace varnel
