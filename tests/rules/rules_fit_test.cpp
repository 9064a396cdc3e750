/*
 * Checks where pieces fit on a board and what that means for the game, first on hand-drawn boards
 * and then on random ones. The fixed cases share two boards and three shapes that are built once
 * and referred to by address from the case table. The random test builds its own boards, works out
 * the wanted anchors with a plain cell-by-cell walk, and holds canPlace and the three anchor
 * searches to that one set. Part of its shapes come from catalogue files in the asset directory,
 * so it stops at once if one of them does not load.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "rules/rules.h"
#include "rules/shape.h"
#include "support/board_text.h"

namespace varnel {
namespace {

using testing_support::boardFromText;

const std::filesystem::path kAssets = VARNEL_SOURCE_ASSETS;

const Shape kSingle = Shape::make("Single", 1, {{0, 0}});
// Offsets are row, column from the anchor, and the anchor here is the middle cell. An anchor found
// for this bar is therefore one column right of its leftmost cell.
const Shape kBarH3 = Shape::make("BarH3", 1, {{0, -1}, {0, 0}, {0, 1}});
const Shape kSquare2 = Shape::make("Square2", 1, {{0, 0}, {0, 1}, {1, 0}, {1, 1}});

// Room for a single and a 3-bar in row 3, nowhere for a 2x2 square.
const BoardModel& tightBoard() {
  // The static lives until the program ends, so the case table can keep its address.
  static const BoardModel board = boardFromText({
      "########",
      "#.######",
      "########",
      "##...###",
      "########",
      "########",
      "########",
      "#######.",
  });
  return board;
}

const BoardModel& fullBoard() {
  // The lambda fills a local copy first, because the finished static is const and setGem could not
  // change it.
  static const BoardModel board = [] {
    BoardModel b = BoardModel::square(8);
    for (Cell c : b.cells()) b.setGem(c.row, c.col, 1);
    return b;
  }();
  return board;
}

// One tray and the verdict expected for it. The board and the shapes are held by address and must
// outlive the test run. In the table a slot that is not examined is also listed as not fitting, so
// the two arrays have to be read together.
struct TrayCase {
  const char* label;
  const BoardModel* board;
  std::array<TrayPiece, 3> tray;
  std::array<bool, 3> examined;
  std::array<bool, 3> fits;
  bool stopped;
  bool gameOver;
  // GoogleTest finds this by argument lookup and prints the label in place of the raw bytes of the
  // struct.
  friend void PrintTo(const TrayCase& c, std::ostream* os) { *os << c.label; }
};

class FitTestTest : public testing::TestWithParam<TrayCase> {};

TEST_P(FitTestTest, TintsInSlotOrderAndDecidesTheGame) {
  const TrayCase& c = GetParam();
  // A single run yields all four results, so each case also pins how they combine: stopping early
  // must leave both later slots and the verdict untouched.
  const FitTestResult result = fitTest(*c.board, c.tray);
  EXPECT_EQ(result.examined, c.examined);
  EXPECT_EQ(result.fits, c.fits);
  EXPECT_EQ(result.stopped, c.stopped);
  EXPECT_EQ(result.gameOver, c.gameOver);
}

constexpr TrayPiece kEmpty{};
// Keeps the address of the shape, so pass only shapes that outlive the table, such as the
// constants above. A temporary would leave the piece pointing at a dead object.
TrayPiece ready(const Shape& s) { return {&s, true}; }
TrayPiece fresh(const Shape& s) { return {&s, false}; }

// The table expects gameOver only when the run was not stopped, at least one slot was examined and
// none fitted. With a ready square, a fresh bar and a ready single on the tight board, slot 0 is
// examined and fails, slot 1 stops the run, and slot 2 stays unexamined although the single would
// fit at (1, 1). The labels become test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, FitTestTest,
                         testing::Values(TrayCase{"OneOfThreeFits",
                                                  &tightBoard(),
                                                  {ready(kSquare2), ready(kBarH3), ready(kSquare2)},
                                                  {true, true, true},
                                                  {false, true, false},
                                                  false,
                                                  false},
                                         TrayCase{"LastPieceFitsNowhere",
                                                  &tightBoard(),
                                                  {kEmpty, ready(kSquare2), kEmpty},
                                                  {false, true, false},
                                                  {false, false, false},
                                                  false,
                                                  true},
                                         TrayCase{"FullBoardEndsTheGame",
                                                  &fullBoard(),
                                                  {ready(kSingle), ready(kSingle), ready(kSingle)},
                                                  {true, true, true},
                                                  {false, false, false},
                                                  false,
                                                  true},
                                         TrayCase{"EmptyTrayOnFullBoardIsNoVerdict",
                                                  &fullBoard(),
                                                  {kEmpty, kEmpty, kEmpty},
                                                  {false, false, false},
                                                  {false, false, false},
                                                  false,
                                                  false},
                                         // A freshly dealt tray: the run stops at slot 0 and decides nothing.
                                         TrayCase{"StopsAtAFreshFirstPiece",
                                                  &fullBoard(),
                                                  {fresh(kSingle), fresh(kSingle), fresh(kSingle)},
                                                  {false, false, false},
                                                  {false, false, false},
                                                  true,
                                                  false},
                                         TrayCase{"PiecesBeforeTheFreshOneAreTinted",
                                                  &tightBoard(),
                                                  {ready(kSquare2), fresh(kBarH3), ready(kSingle)},
                                                  {true, false, false},
                                                  {false, false, false},
                                                  true,
                                                  false},
                                         TrayCase{"NoneFitsBeforeAFreshPieceIsNoGameOver",
                                                  &fullBoard(),
                                                  {ready(kSingle), ready(kSingle), fresh(kSingle)},
                                                  {true, true, false},
                                                  {false, false, false},
                                                  true,
                                                  false},
                                         TrayCase{"EmptySlotsAreSkippedBeforeTheStop",
                                                  &tightBoard(),
                                                  {kEmpty, fresh(kSingle), ready(kSingle)},
                                                  {false, false, false},
                                                  {false, false, false},
                                                  true,
                                                  false},
                                         TrayCase{"EmptyFirstSlotIsSkipped",
                                                  &tightBoard(),
                                                  {kEmpty, ready(kSingle), ready(kSquare2)},
                                                  {false, true, true},
                                                  {false, true, false},
                                                  false,
                                                  false}),
                         [](const testing::TestParamInfo<TrayCase>& info) { return std::string(info.param.label); });

TEST(TrayFitTest, TestsEveryPieceWithoutTheStopRule) {
  const TrayFit fit = trayFit(tightBoard(), {&kSquare2, nullptr, &kSingle});
  // The null slot is not counted but keeps its place, so the answer for the single stays at index
  // 2.
  EXPECT_EQ(fit.pieces, 2);
  EXPECT_EQ(fit.fits, (std::array<bool, 3>{false, false, true}));
  EXPECT_TRUE(fit.any);
  // With no pieces at all nothing can fit, so any is false here just as it is for pieces that have
  // no room.
  EXPECT_FALSE(trayFit(fullBoard(), {nullptr, nullptr, nullptr}).any);
}

TEST(FitAnchorsTest, FirstFitIsTheFirstEmptyCellInRowMajorOrder) {
  EXPECT_EQ(firstFit(tightBoard(), kSingle), (Cell{1, 1}));
  // The bar covers columns 2 to 4 of row 3, and the result is its anchor in the middle, not the
  // leftmost cell.
  EXPECT_EQ(firstFit(tightBoard(), kBarH3), (Cell{3, 3}));
  EXPECT_FALSE(firstFit(tightBoard(), kSquare2));
  EXPECT_FALSE(fitsAnywhere(fullBoard(), kSingle));
}

TEST(FitAnchorsTest, ShapeWithoutPreparedFootprintStillWorks) {
  // The cells are set directly, without Shape::make, so prepared() stays false. They are those of
  // the 3-bar in another order, which is why the same anchor (3, 3) is expected.
  Shape raw;
  raw.cells = {{0, 0}, {0, 1}, {0, -1}};
  EXPECT_FALSE(raw.prepared());
  EXPECT_EQ(firstFit(tightBoard(), raw), (Cell{3, 3}));
  EXPECT_TRUE(canPlace(tightBoard(), raw, 3, 3));
  // At (3, 2) the offset (0, -1) lands on (3, 1), which is filled.
  EXPECT_FALSE(canPlace(tightBoard(), raw, 3, 2));
}

// Reference placement test: walk the anchor and the offsets one by one.
bool placesCellByCell(const BoardModel& board, const Shape& shape, int row, int col) {
  // The anchor is tested even when the shape does not list it. Positions off the grid, negative
  // ones included, are passed in as they are, so this relies on isEmptyCell answering false for
  // them.
  if (!board.isEmptyCell(row, col)) return false;
  for (const Offset& o : shape.cells) {
    if (!board.isEmptyCell(row + o.row, col + o.col)) return false;
  }
  return true;
}

// The masks must agree with the cell-by-cell test everywhere, including
// pieces hanging over an edge, where a shifted mask could wrap into the
// next row, and on a board that uses all 16 columns of the grid.
TEST(FitAnchorsTest, MasksAgreeWithTheCellByCellTestOnRandomBoards) {
  std::vector<Shape> shapes;
  for (const char* file : {"square.xml", "hex.xml"}) {
    std::string error;
    auto loaded = loadCatalogue(kAssets / "pieces" / file, &error);
    ASSERT_TRUE(loaded) << error;
    shapes.insert(shapes.end(), loaded->begin(), loaded->end());
  }
  // Spans 16 columns, so it fits only with its anchor in column 15 of a board 16 wide. With the
  // anchor in column 14 the other cell would be in column -1.
  shapes.push_back(Shape::make("Wide", 1, {{0, -15}, {0, 0}}));
  // The same extreme for rows: the anchor must be in row 0 of a board 16 high.
  shapes.push_back(Shape::make("Tall", 1, {{0, 0}, {15, 0}}));
  shapes.push_back(Shape::make("Skew", 1, {{-1, 3}, {0, 0}, {1, -3}}));

  std::vector<Cell> ragged;
  for (int r = 0; r < 16; ++r) {
    for (int c = 0; c < 5; ++c) {
      // Leaves out each position whose row and column add up to a multiple of 7, such as (0, 0),
      // (3, 4) and (7, 0), so that the board has holes inside its outline.
      if ((r + c) % 7) ragged.push_back({r, c});
    }
  }
  // The standard fixes the output of mt19937 for a given seed, and the raw values are used without
  // a distribution, so a failure repeats on any platform.
  std::mt19937 rng(2024);
  const BoardModel layouts[] = {BoardModel::square(8), BoardModel::square(10), BoardModel::hex(),
                                BoardModel::square(16), BoardModel::fromCells(16, 5, ragged)};
  for (const BoardModel& layout : layouts) {
    for (int fillPercent : {0, 30, 60, 90}) {
      // Each fill level starts from a fresh copy, otherwise the gems of the previous level would
      // add to it.
      BoardModel board = layout;
      for (Cell cell : board.cells()) {
        // At 0 percent the comparison is never true, so the first round tests the empty board.
        if (static_cast<int>(rng() % 100) < fillPercent) board.setGem(cell.row, cell.col, 1);
      }
      for (const Shape& shape : shapes) {
        GridBits expected;
        // Two positions beyond the 16 x 16 grid on each side bring in anchors that are themselves
        // off the board.
        for (int r = -2; r < 18; ++r) {
          for (int c = -2; c < 18; ++c) {
            const bool fits = placesCellByCell(board, shape, r, c);
            ASSERT_EQ(canPlace(board, shape, r, c), fits)
                << shape.name << " at " << r << "," << c << " fill " << fillPercent;
            // The index is taken only for an anchor that fits, which is on the board, so a
            // negative row or column never reaches it.
            if (fits) expected.set(GridBits::index(r, c));
          }
        }
        ASSERT_EQ(fitAnchors(board, shape), expected) << shape.name << " fill " << fillPercent;
        ASSERT_EQ(fitsAnywhere(board, shape), expected.any()) << shape.name;
        // Bits are numbered row by row, so the lowest one is the first anchor in row-major order.
        // A negative value means that no bit is set.
        const int first = expected.lowest();
        const std::optional<Cell> want =
            first < 0 ? std::nullopt : std::optional<Cell>{{first / GridBits::kStride, first % GridBits::kStride}};
        ASSERT_EQ(firstFit(board, shape), want) << shape.name << " fill " << fillPercent;
      }
    }
  }
}

}  // namespace
}  // namespace varnel
