/*
 * Checks how the arrow keys move a cursor on the square and hexagonal boards, first alone and then
 * as the anchor of a held piece. A table fixes single steps at edges and corners, and searches
 * from one start cell then follow the four moves until nothing new turns up. Comparing the cells
 * found with the cells of the board proves both that no step leaves it and that no place is out of
 * reach. The held piece is first brought onto the board, and its steps are checked from there.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <queue>
#include <set>
#include <string>
#include <utility>

#include "rules/rules.h"

namespace varnel {
namespace {

struct StepCase {
  const char* label;
  // True picks the hexagon, false the 8 x 8 square.
  bool hex;
  Cell from;
  CursorMove move;
  Cell to;
};

// GoogleTest prints a failing case through this operator, so the report names the label.
std::ostream& operator<<(std::ostream& os, const StepCase& c) { return os << c.label; }

class CursorStepTest : public testing::TestWithParam<StepCase> {};

TEST_P(CursorStepTest, LandsOnTheNeighbourOrStays) {
  const StepCase& c = GetParam();
  const BoardModel board = c.hex ? BoardModel::hex() : BoardModel::square(8);
  const Cell got = cursorStep(board, c.from, c.move);
  EXPECT_EQ(got.row, c.to.row);
  EXPECT_EQ(got.col, c.to.col);
}

using M = CursorMove;
// On the hexagon a cell has two neighbours above and two below. The cases take one by the parity
// of the row: from an even row up is (row - 1, col - 1) and down is (row + 1, col), from an odd
// row up is (row - 1, col) and down is (row + 1, col + 1). If that cell is missing the other one
// is taken: from (4, 0) up would be (3, -1), so the cursor goes to (3, 0). With neither there, it
// stays.
INSTANTIATE_TEST_SUITE_P(Edges, CursorStepTest,
                         testing::Values(
                             // The hexagon's corners and sides: a missing neighbour is never entered.
                             StepCase{"hex_top_left_up_stays", true, {0, 0}, M::Up, {0, 0}},
                             StepCase{"hex_top_left_left_stays", true, {0, 0}, M::Left, {0, 0}},
                             StepCase{"hex_top_right_right_stays", true, {0, 4}, M::Right, {0, 4}},
                             StepCase{"hex_top_down_leans_left", true, {0, 2}, M::Down, {1, 2}},
                             StepCase{"hex_middle_left_up_takes_other_diagonal", true, {4, 0}, M::Up, {3, 0}},
                             StepCase{"hex_middle_left_down_takes_other_diagonal", true, {4, 0}, M::Down, {5, 1}},
                             StepCase{"hex_middle_right_up_leans_left", true, {4, 8}, M::Up, {3, 7}},
                             StepCase{"hex_middle_right_down_leans_left", true, {4, 8}, M::Down, {5, 8}},
                             StepCase{"hex_middle_right_right_stays", true, {4, 8}, M::Right, {4, 8}},
                             StepCase{"hex_upper_left_side_up", true, {2, 0}, M::Up, {1, 0}},
                             StepCase{"hex_odd_row_up_leans_right", true, {3, 0}, M::Up, {2, 0}},
                             StepCase{"hex_lower_right_down_takes_other_diagonal", true, {7, 8}, M::Down, {8, 8}},
                             StepCase{"hex_bottom_down_stays", true, {8, 4}, M::Down, {8, 4}},
                             StepCase{"hex_bottom_right_right_stays", true, {8, 8}, M::Right, {8, 8}},
                             StepCase{"hex_bottom_left_left_stays", true, {8, 4}, M::Left, {8, 4}},
                             StepCase{"hex_centre_up", true, {4, 4}, M::Up, {3, 3}},
                             StepCase{"hex_centre_down", true, {4, 4}, M::Down, {5, 4}},
                             // The square board: straight moves, stops at the sides.
                             StepCase{"square_corner_up_stays", false, {0, 0}, M::Up, {0, 0}},
                             StepCase{"square_corner_left_stays", false, {0, 0}, M::Left, {0, 0}},
                             StepCase{"square_bottom_right_up", false, {7, 7}, M::Up, {6, 7}},
                             StepCase{"square_bottom_down_stays", false, {7, 3}, M::Down, {7, 3}},
                             StepCase{"square_right_stays", false, {3, 7}, M::Right, {3, 7}}),
                         [](const testing::TestParamInfo<StepCase>& i) { return std::string(i.param.label); });

// Every step lands on a cell next to the start (or stays), and the four moves
// reach every cell of each board from any one of them.
TEST(CursorStep, StepsAreNeighboursAndReachEveryCell) {
  for (const BoardModel& board : {BoardModel::hex(), BoardModel::square(8), BoardModel::square(10)}) {
    std::set<std::pair<int, int>> seen;
    std::queue<Cell> todo;
    // The middle is a cell on all three boards: (4, 4) on the 8 x 8 square and (5, 5) on the 10 x
    // 10 one.
    const Cell start{board.rows() / 2, board.cols() / 2};
    ASSERT_TRUE(board.hasCell(start.row, start.col));
    todo.push(start);
    seen.insert({start.row, start.col});
    while (!todo.empty()) {
      const Cell from = todo.front();
      todo.pop();
      for (CursorMove m : {M::Left, M::Right, M::Up, M::Down}) {
        const Cell to = cursorStep(board, from, m);
        ASSERT_TRUE(board.hasCell(to.row, to.col));
        const int dr = to.row - from.row, dc = to.col - from.col;
        // The six neighbours in these coordinates: left and right, two above at column shift 0 or
        // -1, two below at 0 or +1. The shifts (-1, 1) and (1, -1) are not neighbours.
        const bool hexNeighbour =
            (dr == 0 && std::abs(dc) == 1) || (dr == -1 && (dc == 0 || dc == -1)) || (dr == 1 && (dc == 0 || dc == 1));
        const bool squareNeighbour = std::abs(dr) + std::abs(dc) == 1;
        EXPECT_TRUE((dr == 0 && dc == 0) || (board.isHex() ? hexNeighbour : squareNeighbour));
        // Up and down may lean sideways on the hexagon, but they must change the row by exactly
        // one or not move at all; a slide along the row would fail here.
        if (m == M::Up || m == M::Down) {
          EXPECT_EQ(dc == 0 && dr == 0 ? 0 : 1, std::abs(dr));
        }
        // A cell is queued the first time it is seen, so the search ends although moves lead back
        // and forth.
        if (seen.insert({to.row, to.col}).second) todo.push(to);
      }
    }
    // Each cell in seen passed hasCell(), so an equal count means that the whole board was
    // reached.
    EXPECT_EQ(int(seen.size()), board.cellCount());
  }
}

// Away from the sides up then down comes back, and so does down then up, so
// holding the key walks a straight line up the screen.
TEST(CursorStep, HexUpAndDownUndoEachOther) {
  const BoardModel board = BoardModel::hex();
  // These cells have even and odd rows, since the side to which up and down lean depends on the
  // row. From (4, 4) up gives (3, 3), and down from there gives (4, 4) again.
  for (Cell c : {Cell{4, 4}, Cell{3, 3}, Cell{5, 4}, Cell{2, 2}, Cell{6, 5}}) {
    const Cell up = cursorStep(board, c, M::Up);
    const Cell back = cursorStep(board, up, M::Down);
    EXPECT_EQ(back, c) << c.row << "," << c.col;
    const Cell down = cursorStep(board, c, M::Down);
    EXPECT_EQ(cursorStep(board, down, M::Up), c) << c.row << "," << c.col;
  }
}

// A held piece's anchor: every step keeps the whole piece on the board, at
// an edge the anchor stays, and the steps reach every anchor where the piece
// lies on the board, so a drop anywhere is a walk of arrow presses.
TEST(CursorStep, AHeldPieceNeverLeavesTheBoardAndReachesEveryPlace) {
  // The shapes differ in how far they reach from the anchor: the bar and the column go both ways,
  // the corner only right and down, the big square all round.
  const Shape bar = Shape::make("BarH3", 1, {{0, -1}, {0, 0}, {0, 1}});
  const Shape column = Shape::make("BarV5", 1, {{-2, 0}, {-1, 0}, {0, 0}, {1, 0}, {2, 0}});
  const Shape corner = Shape::make("Corner", 1, {{0, 0}, {0, 1}, {1, 1}});
  const Shape big =
      Shape::make("Square3", 1, {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 0}, {0, 1}, {1, -1}, {1, 0}, {1, 1}});
  for (const BoardModel& board : {BoardModel::square(8), BoardModel::square(10), BoardModel::hex()})
    for (const Shape* shape : {&bar, &column, &corner, &big}) {
      SCOPED_TRACE(std::string(board.isHex() ? "hex " : "square ") + shape->name);
      // The expected answer, found without any steps: each anchor cell at which the whole piece
      // lies on the board.
      std::set<std::pair<int, int>> places;
      for (Cell c : board.cells())
        if (liesOnBoard(board, *shape, c)) places.insert({c.row, c.col});
      ASSERT_FALSE(places.empty());
      // Wherever the cursor was, the pick-up brings it onto the board.
      const Cell start = cursorOnBoard(board, *shape, {0, 0});
      ASSERT_TRUE(liesOnBoard(board, *shape, start));
      std::set<std::pair<int, int>> seen{{start.row, start.col}};
      std::queue<Cell> todo;
      todo.push(start);
      while (!todo.empty()) {
        const Cell from = todo.front();
        todo.pop();
        for (CursorMove m : {M::Left, M::Right, M::Up, M::Down}) {
          // This overload also takes the shape; it must refuse a step that would push a cell of
          // the piece off the board, even where the anchor itself could go on.
          const Cell to = cursorStep(board, *shape, from, m);
          ASSERT_TRUE(liesOnBoard(board, *shape, to)) << "from " << from.row << "," << from.col;
          // A step is a single cell's step, or none.
          const Cell single = cursorStep(board, from, m);
          // The piece either stays, moves as a bare cursor would, or, on the hexagon, goes up or
          // down one row to the other diagonal neighbour when the usual one leaves no room for it.
          EXPECT_TRUE(to == from || to == single || (board.isHex() && std::abs(to.row - from.row) == 1))
              << from.row << "," << from.col;
          if (seen.insert({to.row, to.col}).second) todo.push(to);
        }
      }
      EXPECT_EQ(seen, places) << "every place is reached, and only those";
    }
}

TEST(CursorStep, AHeldPieceStopsAtTheEdgeAndIsBroughtOntoTheBoard) {
  const BoardModel board = BoardModel::square(8);
  const Shape bar = Shape::make("BarH3", 1, {{0, -1}, {0, 0}, {0, 1}});
  // With the anchor in column 6 the bar covers columns 5 to 7, the last of the board. One column
  // further left, the next check, there is room for one more step.
  EXPECT_EQ(cursorStep(board, bar, {3, 6}, M::Right), (Cell{3, 6})) << "its right cell is on the last column";
  EXPECT_EQ(cursorStep(board, bar, {3, 5}, M::Right), (Cell{3, 6}));
  EXPECT_EQ(cursorStep(board, bar, {3, 1}, M::Left), (Cell{3, 1}));
  EXPECT_EQ(cursorStep(board, bar, {0, 3}, M::Up), (Cell{0, 3}));
  // The anchor is moved no further than needed: from column 7 to 6, and in the next check from 0
  // to 1, while the row is kept.
  EXPECT_EQ(cursorOnBoard(board, bar, {4, 7}), (Cell{4, 6}));
  EXPECT_EQ(cursorOnBoard(board, bar, {4, 0}), (Cell{4, 1}));
  EXPECT_EQ(cursorOnBoard(board, bar, {4, 4}), (Cell{4, 4})) << "a place on the board is kept";
  // Filled cells do not matter: the cursor walks over them.
  BoardModel full = board;
  // Lying on the board is a matter of its cells, not of what fills them, so a full board must give
  // the same step as an empty one.
  for (Cell c : board.cells()) full.fill(c.row, c.col, 1);
  EXPECT_EQ(cursorStep(full, bar, {3, 4}, M::Right), (Cell{3, 5}));
}

}  // namespace
}  // namespace varnel
