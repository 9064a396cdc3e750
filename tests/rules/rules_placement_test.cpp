/*
 * Checks when a piece may be placed, what placing it does to the board, and how gem ids map to
 * sprite names. The placement cases only ask canPlace, on two shared boards that are never
 * changed, while the tests that fill cells build a board of their own. Placing does not depend on
 * a prior check: it takes the free cells and reports how many there were, so a caller that wants
 * the whole piece down has to ask canPlace first.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "rules/rules.h"
#include "support/board_text.h"

namespace varnel {
namespace {

using testing_support::boardFromText;
using testing_support::hexFromText;

// Corner piece whose anchor is its elbow, and a bar that does not list its
// anchor: the anchor cell is tested all the same.
const Shape kCorner = Shape::make("Corner", 1, {{0, 0}, {0, 1}, {1, 0}});
const Shape kBarBesideAnchor = Shape::make("Beside", 1, {{0, 1}, {0, 2}});
// Reaches one row above its anchor, so it cannot be placed with the anchor in row 0.
const Shape kColumn3 = Shape::make("Col3", 1, {{-1, 0}, {0, 0}, {1, 0}});

const BoardModel& smallBoard() {
  static const BoardModel board = boardFromText({
      "........",
      ".#......",
      "........",
      "......#.",
      "........",
      "........",
      "........",
      "........",
  });
  return board;
}

// The board and the shape are held by address, so both must outlive the test run, as the statics
// and constants in this table do.
struct PlacementCase {
  const char* label;
  const BoardModel* board;
  const Shape* shape;
  int row, col;
  bool fits;
  friend void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.label; }
};

class PlacementTest : public testing::TestWithParam<PlacementCase> {};

TEST_P(PlacementTest, AnchorAndEveryOffsetMustBeEmptyCells) {
  const PlacementCase& c = GetParam();
  EXPECT_EQ(canPlace(*c.board, *c.shape, c.row, c.col), c.fits);
}

const BoardModel& hexBoard() {
  // Spells out the upper five rows, the last being the widest, with a gem at (4, 4).
  static const BoardModel board = hexFromText({
      ".....",
      "......",
      ".......",
      "........",
      "....#....",
  });
  return board;
}

// The corner covers its anchor, the cell to the right and the cell below. At (3, 5) the right cell
// is the filled (3, 6), at (0, 1) the lower cell is the filled (1, 1), and at (6, 6) it reaches
// column 7 and row 7 and still fits. The bar at (1, 1) would cover only the free (1, 2) and (1,
// 3), yet it is refused because its anchor cell is filled. On the hexagon the column at (5, 4)
// reaches up to the gem at (4, 4).
INSTANTIATE_TEST_SUITE_P(
    Cases, PlacementTest,
    testing::Values(PlacementCase{"AllEmpty", &smallBoard(), &kCorner, 2, 2, true},
                    PlacementCase{"AnchorFilledOthersFree", &smallBoard(), &kCorner, 1, 1, false},
                    PlacementCase{"OneOffsetFilled", &smallBoard(), &kCorner, 3, 5, false},
                    PlacementCase{"LastOffsetFilled", &smallBoard(), &kCorner, 0, 1, false},
                    PlacementCase{"OffsetPastRightEdge", &smallBoard(), &kCorner, 0, 7, false},
                    PlacementCase{"OffsetPastBottomEdge", &smallBoard(), &kCorner, 7, 0, false},
                    PlacementCase{"TouchingBothEdges", &smallBoard(), &kCorner, 6, 6, true},
                    PlacementCase{"OffsetAboveTopEdge", &smallBoard(), &kColumn3, 0, 3, false},
                    PlacementCase{"AnchorOutsideGrid", &smallBoard(), &kCorner, -1, 3, false},
                    PlacementCase{"AnchorOnPadding", &smallBoard(), &kCorner, 2, 8, false},
                    PlacementCase{"UnlistedAnchorFilled", &smallBoard(), &kBarBesideAnchor, 1, 1, false},
                    PlacementCase{"UnlistedAnchorEmpty", &smallBoard(), &kBarBesideAnchor, 3, 3, true},
                    // Row 0 of the hexagon holds columns 0..4: (0, 5) has no cell.
                    PlacementCase{"HexOffsetOnMissingPosition", &hexBoard(), &kCorner, 0, 4, false},
                    PlacementCase{"HexInside", &hexBoard(), &kCorner, 0, 3, true},
                    // Row 5 starts at column 1: (5, 0) lies inside the 9 x 9 grid but has no cell.
                    PlacementCase{"HexAnchorOnMissingPosition", &hexBoard(), &kCorner, 5, 0, false},
                    PlacementCase{"HexOffsetFilled", &hexBoard(), &kColumn3, 5, 4, false}),
    [](const testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.label); });

TEST(PlaceShapeTest, FillsTheOffsetCellsWithTheGem) {
  BoardModel board = BoardModel::square(8);
  ASSERT_TRUE(canPlace(board, kCorner, 6, 6));
  EXPECT_EQ(placeShape(board, kCorner, 6, 6, 5), 3);
  EXPECT_EQ(board.filledCount(), 3);
  for (Cell cell : cellsCovered(kCorner, 6, 6)) EXPECT_EQ(board.gemAt(cell.row, cell.col), 5);
  EXPECT_FALSE(canPlace(board, kCorner, 6, 6));

  // The covered bits are exactly the cells filled.
  EXPECT_EQ(coveredBits(kCorner, 6, 6), board.filledBits());
}

TEST(PlaceShapeTest, SkipsMissingAndFilledCells) {
  BoardModel board = boardFromText({"#.", ".."});
  EXPECT_EQ(placeShape(board, kCorner, 0, 1, 2), 2);  // (0, 1) and (1, 1); (0, 2) has no cell
  EXPECT_EQ(placeShape(board, kCorner, 0, 0, 3), 1);  // only (1, 0) was still free
  EXPECT_EQ(board.gemAt(0, 0), 1);                    // a filled cell keeps its gem
  // One gem from the text, two from the first placement and one from the second.
  EXPECT_EQ(board.filledCount(), 4);
}

TEST(PlaceShapeTest, UnknownPictureStillOccupiesTheCells) {
  BoardModel board = BoardModel::square(8);
  // The name is not a known gem and gives id 0. The cells are filled all the same, so gem 0 must
  // not be read as an empty cell.
  placeShape(board, kCorner, 0, 0, gemIdFromSpriteName("Sparkle"));
  EXPECT_TRUE(board.isFilled(0, 1));
  EXPECT_EQ(board.gemAt(0, 1), 0);
  EXPECT_FALSE(canPlace(board, kCorner, 0, 0));
}

TEST(GemNameTest, NamesAndIdsMapBothWays) {
  const char* names[] = {"GemBlue", "GemDark", "GemGreen", "GemPink", "GemYellow", "GemRed"};
  // Ids start at 1 and the array at 0, hence the id - 1 below.
  for (int id = 1; id <= 6; ++id) {
    EXPECT_EQ(gemSpriteName(id, false), names[id - 1]);
    EXPECT_EQ(gemSpriteName(id, true), std::string(names[id - 1]) + "Hex");
    EXPECT_EQ(gemIdFromSpriteName(gemSpriteName(id, false)), id);
    EXPECT_EQ(gemIdFromSpriteName(gemSpriteName(id, true)), id);
  }
  // The match is exact: case and a trailing space matter, and only one Hex suffix is accepted
  // after a known name.
  for (const char* other : {"", "Hex", "GemBlueHexHex", "gemblue", "GemBlue ", "GemOrange", "BlueHex"}) {
    EXPECT_EQ(gemIdFromSpriteName(other), 0) << other;
  }
  EXPECT_EQ(gemSpriteName(0, false), "");
  EXPECT_EQ(gemSpriteName(7, true), "");
}

}  // namespace
}  // namespace varnel
