/*
 * Pins down how BoardModel answers for square, hexagonal and list-made boards. The tests fix which
 * positions hold a cell, the row-major index each cell has in the list, and the difference between
 * a cell being filled and its gem number being 0. Positions without a cell read as empty and
 * ignore writes instead of failing. Each test builds its own boards, so their order does not
 * matter.
 */
#include <gtest/gtest.h>

#include <vector>

#include "rules/board_model.h"

namespace varnel {
namespace {

std::vector<Cell> listOf(const BoardModel& board) {
  std::vector<Cell> cells;
  for (Cell c : board.cells()) cells.push_back(c);
  return cells;
}

TEST(BoardModelTest, HexBoardHasTheSixtyOneCellsRowByRow) {
  const BoardModel board = BoardModel::hex();
  EXPECT_TRUE(board.isHex());
  EXPECT_EQ(board.rows(), 9);
  EXPECT_EQ(board.cols(), 9);
  EXPECT_EQ(board.cellCount(), 61);

  const int lengths[9] = {5, 6, 7, 8, 9, 8, 7, 6, 5};
  // Running sums of the lengths: 0, 5, 5 + 6 = 11, 11 + 7 = 18, and so on; the last row starts at
  // 56 and its 5 cells end the count at 61.
  const int starts[9] = {0, 5, 11, 18, 26, 35, 43, 50, 56};
  for (int r = 0; r < 9; ++r) {
    // Rows 0 to 3 begin at column 0 and later ones shift right by one each. Row 8 begins at 8 - 4
    // = 4, so (8, 3) has no cell and (8, 4) has one.
    const int first = r < 4 ? 0 : r - 4;
    int count = 0;
    for (int c = 0; c < 9; ++c) count += board.hasCell(r, c) ? 1 : 0;
    EXPECT_EQ(count, lengths[r]) << "row " << r;
    EXPECT_EQ(board.listIndex(r, first), starts[r]) << "row " << r;
    EXPECT_FALSE(board.hasCell(r, first + lengths[r])) << "row " << r;
  }
  EXPECT_FALSE(board.hasCell(0, 5));
  EXPECT_FALSE(board.hasCell(8, 3));
  EXPECT_TRUE(board.hasCell(8, 4));
  EXPECT_EQ(board.listIndex(0, 5), -1);
}

TEST(BoardModelTest, PositionsOutsideTheGridHaveNoCell) {
  const BoardModel board = BoardModel::square(10);
  // Row times columns plus column alone would not reject all of these: on this board (0, 10) gives
  // 10, the index of the real cell (1, 0). Row and column must each be in range.
  for (Cell c : std::vector<Cell>{{-1, 0}, {0, -1}, {10, 0}, {0, 10}, {15, 15}, {16, 0}, {1000, -1000}}) {
    EXPECT_FALSE(board.hasCell(c.row, c.col)) << c.row << "," << c.col;
    EXPECT_FALSE(board.isFilled(c.row, c.col));
    EXPECT_EQ(board.gemAt(c.row, c.col), 0);
  }
}

TEST(BoardModelTest, SquareListIndexIsRowTimesColumnsPlusColumn) {
  EXPECT_EQ(BoardModel::square(8).cellCount(), 64);
  EXPECT_EQ(BoardModel::square(8).listIndex(7, 7), 63);
  EXPECT_EQ(BoardModel::square(10).listIndex(9, 9), 99);
  EXPECT_EQ(BoardModel::square(10).listIndex(3, 7), 37);
  EXPECT_FALSE(BoardModel::square(8).isHex());
}

TEST(BoardModelTest, CellsIterateInRowMajorOrder) {
  const BoardModel board = BoardModel::hex();
  const std::vector<Cell> cells = listOf(board);
  ASSERT_EQ(cells.size(), 61u);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    EXPECT_EQ(board.listIndex(cells[i].row, cells[i].col), static_cast<int>(i));
  }
  EXPECT_EQ(cells.front(), (Cell{0, 0}));
  EXPECT_EQ(cells.back(), (Cell{8, 8}));
}

TEST(BoardModelTest, GemsFillAndEmptyCells) {
  BoardModel board = BoardModel::square(8);
  board.setGem(2, 3, 4);
  board.setGem(7, 7, 6);
  EXPECT_TRUE(board.isFilled(2, 3));
  EXPECT_EQ(board.gemAt(2, 3), 4);
  EXPECT_EQ(board.filledCount(), 2);

  // Setting gem 0 empties the cell, unlike fill() with 0 further down, which leaves it occupied.
  board.setGem(2, 3, 0);
  EXPECT_FALSE(board.isFilled(2, 3));
  EXPECT_EQ(board.gemAt(2, 3), 0);
  EXPECT_EQ(board.filledCount(), 1);

  // A gem whose picture has no id still occupies the cell.
  board.fill(0, 0, 0);
  EXPECT_TRUE(board.isFilled(0, 0));
  EXPECT_EQ(board.gemAt(0, 0), 0);

  board.clearAll();
  EXPECT_EQ(board.filledCount(), 0);
  EXPECT_EQ(board.gemAt(7, 7), 0);
}

TEST(BoardModelTest, WritesWhereThereIsNoCellAreIgnored) {
  BoardModel board = BoardModel::hex();
  // (0, 8) is inside the 9 by 9 grid, but row 0 of the hexagon ends at column 4; the other two
  // writes are off the grid altogether.
  board.setGem(0, 8, 3);
  board.fill(-1, 2, 3);
  board.setGem(12, 12, 3);
  EXPECT_EQ(board.filledCount(), 0);
  EXPECT_FALSE(board.isFilled(0, 8));
}

TEST(BoardModelTest, FromCellsKeepsOnlyCellsInsideTheGrid) {
  // In a 3 by 3 grid rows and columns run from 0 to 2, so (5, 0), (-1, 0) and (1, 3) are dropped.
  const std::vector<Cell> cells{{0, 1}, {2, 2}, {5, 0}, {-1, 0}, {1, 3}};
  const BoardModel board = BoardModel::fromCells(3, 3, cells);
  EXPECT_EQ(board.cellCount(), 2);
  EXPECT_EQ(listOf(board), (std::vector<Cell>{{0, 1}, {2, 2}}));
}

}  // namespace
}  // namespace varnel

namespace varnel {
namespace {

// Emptying a mask at once leaves the board as emptying its cells one by
// one does, gems included, and positions without a cell or already empty
// stay as they were.
TEST(BoardModelTest, ClearCellsAtOnceEqualsOneByOne) {
  for (BoardModel board : {BoardModel::square(8), BoardModel::hex()}) {
    int k = 0;
    // Every third cell is set to 0 and so stays empty; the others cycle through gems 2, 3, 5 and
    // 6, so a wrong gem left behind shows in the comparison.
    for (Cell c : board.cells()) board.setGem(c.row, c.col, ++k % 3 == 0 ? 0 : 1 + k % 6);
    GridBits mask;
    // Steps over the whole bit grid, not just the board, so the mask also holds positions without
    // a cell.
    for (int bit = 0; bit < GridBits::kBits; bit += 3) mask.set(bit);
    // Copied before anything is cleared, so both boards start out equal.
    BoardModel oneByOne = board;
    mask.forEach([&](int bit) { oneByOne.clearCell(bit / GridBits::kStride, bit % GridBits::kStride); });
    board.clearCells(mask);
    EXPECT_EQ(board, oneByOne);
  }
}

}  // namespace
}  // namespace varnel
