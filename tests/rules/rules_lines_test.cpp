/*
 * Checks how full lines are found, counted, scored and cleared, on square boards and on the
 * hexagonal one. A LineSet is built for a board and holds its candidate lines, each with its cells
 * and a bit mask, and the searches compare those with the filled cells. The expected results come
 * from hand-worked cases, from a direct comparison with each candidate on random cells, and from a
 * second description of the hexagon's diagonals by list position. The hexagonal tests share one
 * layout loaded from the asset directory, without which a LineSet has only the hexagon's rows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "rules/hex_layout.h"
#include "rules/rules.h"
#include "support/board_text.h"

namespace varnel {
namespace {

using testing_support::boardFromText;

const std::filesystem::path kAssets = VARNEL_SOURCE_ASSETS;

const HexLayout& shippedLayout() {
  static const HexLayout layout = [] {
    std::string error;
    auto loaded = loadHexLayout(kAssets / "boards" / "hex.xml", &error);
    // This has to be EXPECT, since a failing ASSERT returns without a value and the lambda must
    // return one. After a failed load the tests go on with a default layout.
    EXPECT_TRUE(loaded) << error;
    return loaded.value_or(HexLayout{});
  }();
  return layout;
}

// Offsets of a filled rectangle whose anchor is its top left cell: box(2, 1) gives (0, 0) and (1,
// 0).
std::vector<Offset> box(int rows, int cols) {
  std::vector<Offset> cells;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) cells.push_back({r, c});
  }
  return cells;
}

// A move that completes lines: the listed rows and columns (or, on the
// hexagonal board, the lines through the listed cells) are full apart from
// the cells the piece then covers.
struct LineCase {
  const char* label;
  // When set, side is not used, rows and cols stay empty, and the lines to fill are those through
  // the anchor.
  bool hex;
  int side;  // square boards
  std::vector<int> rows;
  std::vector<int> cols;
  std::vector<Offset> piece;
  Cell anchor;
  // Rows, columns, then the two walk families. A square board leaves the last two at 0 and the
  // hexagon leaves the second at 0.
  LineCounts expected;
  int points;  // piece cells + 5 n (n + 1)
  friend void PrintTo(const LineCase& c, std::ostream* os) { *os << c.label; }
};

class LineCountTest : public testing::TestWithParam<LineCase> {};

TEST_P(LineCountTest, PlacementCompletesTheLinesAndScores) {
  const LineCase& c = GetParam();
  BoardModel board = c.hex ? BoardModel::hex() : BoardModel::square(c.side);
  const LineSet lines = c.hex ? LineSet::forBoard(board, shippedLayout()) : LineSet::forBoard(board);
  for (const Cell cell : board.cells()) {
    const bool onRow = std::count(c.rows.begin(), c.rows.end(), cell.row) > 0;
    const bool onCol = std::count(c.cols.begin(), c.cols.end(), cell.col) > 0;
    if (onRow || onCol) board.setGem(cell.row, cell.col, 2);
  }
  // Hexagonal cases name the lines through the anchor by kind instead.
  if (c.hex) {
    // Fills each line that passes through the anchor, the anchor cell included. The step after
    // this empties it again.
    for (const auto& cand : lines.candidates()) {
      if (cand.mask.test(GridBits::index(c.anchor.row, c.anchor.col))) {
        for (Cell cell : cand.cells) board.setGem(cell.row, cell.col, 2);
      }
    }
  }
  const Shape shape = Shape::make("P", 1, c.piece);
  // Must follow the filling: it opens exactly the cells the piece will take, so that the placement
  // is what completes the lines.
  for (Cell cell : cellsCovered(shape, c.anchor.row, c.anchor.col)) board.clearCell(cell.row, cell.col);
  // No line may be full yet, otherwise the counts below would not be the work of the piece.
  ASSERT_EQ(countFullLines(board, lines).total(), 0);

  ASSERT_TRUE(canPlace(board, shape, c.anchor.row, c.anchor.col));
  // Uses another gem than the fill, so a line counts as full whatever gems it holds.
  placeShape(board, shape, c.anchor.row, c.anchor.col, 4);
  const std::vector<Line> found = findLines(board, lines);
  EXPECT_EQ(countLines(found), c.expected);
  EXPECT_EQ(countFullLines(board, lines), c.expected);
  const int n = c.expected.total();
  // For the 3 x 3 box this is 9 cells plus 5 * 6 * 7 = 210 for six lines.
  EXPECT_EQ(static_cast<int>(shape.cells.size()) + linePoints(n), c.points);

  // Rows come first, then columns or the two walk families.
  EXPECT_TRUE(std::is_sorted(found.begin(), found.end(), [](const Line& a, const Line& b) { return a.kind < b.kind; }));
  // Every cell of a found line was filled and every line is cleared.
  std::set<int> lineCells;
  for (const Line& line : found) {
    for (Cell cell : line.cells) {
      EXPECT_TRUE(board.isFilled(cell.row, cell.col));
      lineCells.insert(GridBits::index(cell.row, cell.col));
    }
  }
  // Has to be read before clearLines empties the cells.
  const int before = board.filledCount();
  EXPECT_EQ(clearLines(board, found), static_cast<int>(lineCells.size()));
  EXPECT_EQ(board.filledCount(), before - static_cast<int>(lineCells.size()));
  EXPECT_EQ(countFullLines(board, lines).total(), 0);
}

// In the square cases the piece covers each crossing of the listed rows and columns. For FourLines
// the 2 x 2 box at (4, 6) takes (4, 6), (4, 7), (5, 6) and (5, 7), so rows 4 and 5 and columns 6
// and 7 all lack cells until it lands. In the hexagonal cases a single cell lies on one row and
// one walk of each family, which gives three lines at the corner as well as at the centre.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineCountTest,
    testing::Values(LineCase{"OneRow", false, 10, {4}, {}, {{0, 0}}, {4, 7}, {1, 0, 0, 0}, 1 + 10},
                    LineCase{"RowAndColumn", false, 10, {4}, {7}, {{0, 0}}, {4, 7}, {1, 1, 0, 0}, 1 + 30},
                    LineCase{"ThreeLines", false, 10, {4, 5}, {7}, box(2, 1), {4, 7}, {2, 1, 0, 0}, 2 + 60},
                    LineCase{"FourLines", false, 10, {4, 5}, {6, 7}, box(2, 2), {4, 6}, {2, 2, 0, 0}, 4 + 100},
                    LineCase{"FiveLines", false, 10, {4, 5, 6}, {6, 7}, box(3, 2), {4, 6}, {3, 2, 0, 0}, 6 + 150},
                    LineCase{"SixLines", false, 10, {4, 5, 6}, {7, 8, 9}, box(3, 3), {4, 7}, {3, 3, 0, 0}, 9 + 210},
                    LineCase{"LastRowAndColumnOf8x8", false, 8, {7}, {7}, {{0, 0}}, {7, 7}, {1, 1, 0, 0}, 1 + 30},
                    LineCase{"HexCentreThreeFamilies", true, 0, {}, {}, {{0, 0}}, {4, 4}, {1, 0, 1, 1}, 1 + 60},
                    LineCase{"HexCornerThreeLines", true, 0, {}, {}, {{0, 0}}, {0, 0}, {1, 0, 1, 1}, 1 + 60}),
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.label); });

TEST(LinePointsTest, FivePerLineTimesLinesPlusOne) {
  const int expected[] = {0, 10, 30, 60, 100, 150, 210};
  for (int n = 0; n <= 6; ++n) EXPECT_EQ(linePoints(n), expected[n]) << n << " lines";
}

TEST(LineDetectionTest, ARowWithOneEmptyCellIsNoLine) {
  const BoardModel board = boardFromText({
      "#######.",
      "########",
      "#.......",
      "#.......",
      "#.......",
      "#.......",
      "#.......",
      "........",
  });
  // Column 0 is the near miss in the other direction: it is filled in rows 0 to 6 and empty in row
  // 7.
  const auto found = findLines(board, LineSet::forBoard(board));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].kind, LineKind::Row);
  EXPECT_EQ(found[0].cells.front(), (Cell{1, 0}));
  EXPECT_EQ(found[0].cells.size(), 8u);
}

TEST(LineDetectionTest, CrossingCellBelongsToBothLinesAndIsClearedOnce) {
  BoardModel board = BoardModel::square(8);
  for (int i = 0; i < 8; ++i) {
    board.setGem(2, i, 1);
    board.setGem(i, 5, 1);
  }
  const auto found = findLines(board, LineSet::forBoard(board));
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].kind, LineKind::Row);
  EXPECT_EQ(found[1].kind, LineKind::Column);
  // The column lists its cells by row.
  EXPECT_EQ(found[1].cells.front(), (Cell{0, 5}));
  EXPECT_EQ(found[1].cells.back(), (Cell{7, 5}));
  auto has = [](const Line& line, Cell cell) {
    return std::find(line.cells.begin(), line.cells.end(), cell) != line.cells.end();
  };
  EXPECT_TRUE(has(found[0], {2, 5}));
  EXPECT_TRUE(has(found[1], {2, 5}));
  // Row 2 and column 5 have 8 cells each and share (2, 5), so 8 + 8 - 1 are cleared.
  EXPECT_EQ(clearLines(board, found), 15);
  EXPECT_EQ(board.filledCount(), 0);
}

TEST(LineDetectionTest, SquareBoardsIgnoreWalks) {
  BoardModel board = BoardModel::square(8);
  for (int i = 0; i < 8; ++i) board.setGem(i, i, 1);
  // The hexagon's layout is passed in on purpose and must add nothing: 8 rows and 8 columns make
  // the 16 lines, and the full diagonal is not one of them.
  const LineSet lines = LineSet::forBoard(board, shippedLayout());
  EXPECT_EQ(lines.size(), 16u);
  EXPECT_EQ(countFullLines(board, lines).total(), 0);
}

// The full-line cells a grid row at a time (whole rectangles) are those of
// every candidate line the cells contain, on boards filled at random, with
// cells outside the board set too.
TEST(LineDetectionTest, FullLineCellsAgreeWithEveryCandidateOnRandomBoards) {
  std::mt19937 rng(77);
  std::vector<Cell> wide;
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 9; ++c) wide.push_back({r, c});
  std::vector<Cell> holed = wide;
  // Entry 20 of the row-major list is row 2, column 2 (2 * 9 + 2), so this board is a rectangle
  // with a hole.
  holed.erase(holed.begin() + 20);
  for (const BoardModel& board : {BoardModel::square(8), BoardModel::square(10), BoardModel::fromCells(6, 9, wide),
                                  BoardModel::fromCells(6, 9, holed), BoardModel::hex()}) {
    // No layout is given, so the hexagon takes part with its rows only.
    const LineSet lines = LineSet::forBoard(board);
    for (int round = 0; round < 400; ++round) {
      GridBits occupied;
      // The fill climbs from 0 to 99 percent and starts over, so 400 rounds meet each density four
      // times.
      const int percent = round % 100;
      for (int bit = 0; bit < GridBits::kBits; ++bit)
        if (int(rng() % 100) < percent) occupied.set(bit);
      // Rows and columns made full on purpose, some of them.
      if (round % 3 == 0)
        for (int c = 0; c < 16; ++c) occupied.set(GridBits::index(round % board.rows(), c));
      // Sets 16 rows whatever the height of the board, so the column runs on past a smaller one.
      // In round 15 both this and the row above apply: on the 8 x 8 board row 7 and column 7 are
      // full together.
      if (round % 5 == 0)
        for (int r = 0; r < 16; ++r) occupied.set(GridBits::index(r, round % board.cols()));
      GridBits expected;
      // A line counts only if its whole mask is occupied, and just the mask is added, so occupied
      // bits outside the board must not show up in the result.
      for (const auto& cand : lines.candidates())
        if (occupied.contains(cand.mask)) expected |= cand.mask;
      ASSERT_EQ(fullLineCells(lines, occupied), expected) << board.rows() << "x" << board.cols() << " round " << round;
    }
  }
}

TEST(LineDetectionTest, PreviewLightsEveryCellOfTheLinesTheHintCompletes) {
  const BoardModel board = boardFromText({
      "######..",
      "......#.",
      "......#.",
      "......#.",
      "......#.",
      "......#.",
      "......#.",
      "......#.",
  });
  GridBits hint;
  hint.set(GridBits::index(0, 6));
  hint.set(GridBits::index(0, 7));
  const LineSet lines = LineSet::forBoard(board);
  // The hint is joined to a copy of the filled bits, and the board itself stays as it was.
  const GridBits lit = fullLineCells(lines, board.filledBits() | hint);
  // Two lines of 8 that share (0, 6) light 15 cells.
  EXPECT_EQ(lit.count(), 15);  // row 0 and column 6
  EXPECT_TRUE(lit.test(GridBits::index(0, 7)));
  EXPECT_TRUE(lit.test(GridBits::index(7, 6)));
  EXPECT_FALSE(lit.test(GridBits::index(7, 7)));
  // Without the hint both lines lack (0, 6), so nothing is lit.
  EXPECT_TRUE(fullLineCells(lines, board.filledBits()).none());
}

// ---- The hexagonal board ----------------------------------------------------

std::vector<int> lengthsOf(const LineSet& lines, LineKind kind) {
  // Lengths are kept in candidate order, so comparing them with a list also checks the order of
  // the lines.
  std::vector<int> lengths;
  for (const auto& cand : lines.candidates()) {
    if (cand.kind == kind) lengths.push_back(static_cast<int>(cand.cells.size()));
  }
  return lengths;
}

TEST(HexLinesTest, RowsAndTheTwoWalkFamiliesGiveTwentySevenLines) {
  const BoardModel board = BoardModel::hex();
  const LineSet lines = LineSet::forBoard(board, shippedLayout());
  ASSERT_EQ(lines.size(), 27u);
  // These add up to 61, the number of cells on the board.
  const std::vector<int> expected{5, 6, 7, 8, 9, 8, 7, 6, 5};
  for (LineKind kind : {LineKind::Row, LineKind::Walk1, LineKind::Walk2}) {
    EXPECT_EQ(lengthsOf(lines, kind), expected) << "kind " << static_cast<int>(kind);
    // Each family covers the 61 cells once.
    GridBits seen;
    for (const auto& cand : lines.candidates()) {
      if (cand.kind != kind) continue;
      // Must come before the merge, since a mask always meets a set it has been added to. Together
      // with the equality after the loop it shows that no cell is in two lines of a family and
      // none is left out.
      EXPECT_FALSE(seen.intersects(cand.mask));
      seen |= cand.mask;
    }
    EXPECT_EQ(seen, board.cellBits());
  }
  EXPECT_TRUE(lengthsOf(lines, LineKind::Column).empty());
}

// The diagonals described by list positions (row start and row length
// tables, and two step tables): the shipped walks must give the same lines.
TEST(HexLinesTest, WalksDescribeTheSameLinesAsThePreviewTables) {
  const int len[9] = {5, 6, 7, 8, 9, 8, 7, 6, 5};
  // Running sums of the row lengths: row 2 starts at 5 + 6 = 11. A cell's list position is its
  // row's start plus its place in the row.
  const int start[9] = {0, 5, 11, 18, 26, 35, 43, 50, 56};
  const int stepA[9] = {1, 1, 1, 1, 0, 0, 0, 0, 0};
  const int stepB[9] = {0, 0, 0, 0, 0, 1, 1, 1, 1};
  using Positions = std::vector<int>;
  // Sets make the order of the lines irrelevant, but the order of the cells within a line still
  // counts, here from top to bottom.
  std::set<Positions> first, second;
  // First family: from places 1..4 of row 0, and from the first cell of rows 4..0.
  for (int p = 1; p <= 4; ++p) {
    Positions line{start[0] + p};
    // For p = 1 this gives 1, 7, 14, 22, 31, 40, 48, 55: one place further right in each row down
    // to row 4, then the same place, because from row 5 on each row starts one column later.
    for (int r = 0; r + 1 <= 8 - p; ++r) line.push_back(line.back() + len[r + 1] + stepB[r + 1]);
    first.insert(line);
  }
  for (int r0 = 4; r0 >= 0; --r0) {
    Positions line{start[r0]};
    // From row 0 the steps give 0, 6, 13, 21, 30, 39, 47, 54, 60, the diagonal (r, r) through the
    // centre. From row 4 they give 26, 35, 43, 50, 56, the first cells of the lower rows.
    for (int r = r0; r < 8; ++r) line.push_back(line.back() + len[r] + stepA[r]);
    first.insert(line);
  }
  // Second family: place p of row r + 1 while r < 4, place p - 1 from row 4 on.
  for (int j = 0; j < 9; ++j) {
    int r = j < 5 ? 0 : j - 4;
    int p = j < 5 ? j : len[r] - 1;
    Positions line;
    for (int k = 0; k < len[j]; ++k) {
      line.push_back(start[r] + p);
      // Keeps the line in one grid column: for j = 8 the places 8, 7, 6, 5, 4 of rows 4 to 8 are
      // all in column 8.
      if (r >= 4) --p;
      ++r;
    }
    second.insert(line);
  }

  const BoardModel board = BoardModel::hex();
  const LineSet lines = LineSet::forBoard(board, shippedLayout());
  std::set<Positions> walks1, walks2;
  for (const auto& cand : lines.candidates()) {
    Positions line;
    for (Cell cell : cand.cells) line.push_back(board.listIndex(cell.row, cell.col));
    if (cand.kind == LineKind::Walk1) walks1.insert(line);
    if (cand.kind == LineKind::Walk2) walks2.insert(line);
  }
  EXPECT_EQ(walks1, first);
  EXPECT_EQ(walks2, second);
}

// The hint lights the full lines along a grid row or column: every line of a
// square board, and on the hexagon its rows and the walks that keep to a
// column, never the walks across the columns.
TEST(HexLinesTest, GridAxisLinesAreTheRowsAndOneWalkFamily) {
  const BoardModel hex = BoardModel::hex();
  const LineSet lines = LineSet::forBoard(hex, shippedLayout());
  // Reading a kind that was never counted creates it with 0, so the checks below also work for a
  // family without entries.
  std::map<LineKind, int> along;
  for (const auto& cand : lines.candidates())
    if (alongGridAxis(cand)) ++along[cand.kind];
  EXPECT_EQ(along[LineKind::Row], 9);
  EXPECT_EQ(along[LineKind::Walk1] + along[LineKind::Walk2], 9);
  EXPECT_TRUE(along[LineKind::Walk1] == 0 || along[LineKind::Walk2] == 0) << "one family keeps to the columns";

  const LineSet square = LineSet::forBoard(BoardModel::square(10));
  for (const auto& cand : square.candidates()) EXPECT_TRUE(alongGridAxis(cand));

  // Row 0, column 6 (rows 2..8) and the long diagonal (r, r) all full.
  BoardModel board = hex;
  for (Cell c : board.cells())
    if (c.row == 0 || c.col == 6 || c.row == c.col) board.setGem(c.row, c.col, 1);
  // The two searches see the same filled cells, so they may differ only by the diagonal, which
  // crosses the grid columns.
  const GridBits all = fullLineCells(lines, board.filledBits());
  const GridBits grid = fullGridLineCells(lines, board.filledBits());
  for (Cell c : board.cells()) {
    const bool onGrid = c.row == 0 || c.col == 6;
    EXPECT_EQ(grid.test(GridBits::index(c.row, c.col)), onGrid) << c.row << "," << c.col;
    EXPECT_EQ(all.test(GridBits::index(c.row, c.col)), onGrid || c.row == c.col) << c.row << "," << c.col;
  }
}

struct WalkCase {
  const char* label;
  // Start row, row step, start column, column step, last row and last column. Both bounds are
  // inclusive.
  RowColumnData walk;
  std::vector<Cell> filled;
  std::vector<Cell> line;  // empty: no line
  friend void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.label; }
};

class WalkTest : public testing::TestWithParam<WalkCase> {};

TEST_P(WalkTest, FollowsTheWalkOverTheCellsItMeets) {
  const WalkCase& c = GetParam();
  BoardModel board = BoardModel::hex();
  for (Cell cell : c.filled) board.setGem(cell.row, cell.col, 3);
  // The walk is the only one given, so at most one line of kind Walk1 can come back.
  const auto found = findLines(board, {c.walk}, {});
  const auto walks = std::count_if(found.begin(), found.end(), [](const Line& l) { return l.kind == LineKind::Walk1; });
  if (c.line.empty()) {
    EXPECT_EQ(walks, 0);
    return;
  }
  ASSERT_EQ(walks, 1);
  // Walks come after the rows, so the last line found is the walk.
  EXPECT_EQ(found.back().cells, c.line);
}

// With {0, 1, 0, 1, 8, 2} the walk takes (0, 0), (1, 1) and (2, 2), and then column 3 is past the
// bound, so three cells make the line. A position without a cell is passed over, but an empty cell
// such as (6, 8) rules out the whole line, not just the part after it. A walk that meets no cell
// gives no line, although none of its cells is empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, WalkTest,
    testing::Values(
        // Column 8 down from row 0: rows 0..3 have no cell there, rows 4..8 do.
        WalkCase{"PassesPositionsWithoutACell",
                 {0, 1, 8, 0, 8, 8},
                 {{4, 8}, {5, 8}, {6, 8}, {7, 8}, {8, 8}},
                 {{4, 8}, {5, 8}, {6, 8}, {7, 8}, {8, 8}}},
        WalkCase{"AnEmptyCellEndsIt", {0, 1, 8, 0, 8, 8}, {{4, 8}, {5, 8}, {7, 8}, {8, 8}}, {}},
        // Bounds stop the walk: only rows 4..5 are checked.
        WalkCase{"StopsAtItsBounds", {0, 1, 8, 0, 5, 8}, {{4, 8}, {5, 8}}, {{4, 8}, {5, 8}}},
        WalkCase{"ColumnBoundStopsIt", {0, 1, 0, 1, 8, 2}, {{0, 0}, {1, 1}, {2, 2}}, {{0, 0}, {1, 1}, {2, 2}}},
        // Row 0 columns 5..8 have no cell: the walk meets nothing.
        WalkCase{"MeetsNoCell", {0, 0, 5, 1, 8, 8}, {{0, 0}}, {}},
        WalkCase{"StartsPastItsBounds", {6, 1, 0, 1, 5, 8}, {{6, 2}}, {}}),
    [](const testing::TestParamInfo<WalkCase>& info) { return std::string(info.param.label); });

TEST(HexLinesTest, WithoutWalksOnlyRowsAreFound) {
  BoardModel board = BoardModel::hex();
  for (Cell cell : board.cells()) board.setGem(cell.row, cell.col, 1);
  // The board is completely filled, yet without a layout there are no walk candidates, so only the
  // nine rows count.
  const LineCounts counts = countFullLines(board, LineSet::forBoard(board));
  EXPECT_EQ(counts, (LineCounts{9, 0, 0, 0}));
}

}  // namespace
}  // namespace varnel
