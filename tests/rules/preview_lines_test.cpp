// The line preview's own description of the board's lines must name the same
// lines as the line check, or the board would light lines that never clear
// (or clear lines it never lit).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "board/board_model.h"
#include "board/hex_layout.h"
#include "board/preview_lines.h"
#include "gameplay/rules.h"

namespace varnel {
namespace {

const std::filesystem::path kAssets = VARNEL_SOURCE_ASSETS;

using CellSet = std::set<std::pair<int, int>>;
using LineFamily = std::set<CellSet>;

// Cells of a board in the order of its cell list.
std::vector<Cell> listOrder(const BoardModel& board) {
  // The index in this vector is the position number that preview lines use, so the order must stay
  // that of the cell list.
  std::vector<Cell> cells;
  for (Cell c : board.cells()) cells.push_back(c);
  return cells;
}

// Turns position lists into sets of (row, column) pairs, so that preview lines can be compared
// with the line check whatever order either one visits cells in.
LineFamily previewFamily(const std::vector<PreviewLine>& lines, PreviewFamily family, const std::vector<Cell>& order) {
  LineFamily out;
  for (const PreviewLine& line : lines) {
    if (line.family != family) continue;
    CellSet cells;
    for (int p : line.positions) {
      EXPECT_GE(p, 0);
      EXPECT_LT(p, int(order.size()));
      // EXPECT failures do not stop the function, so this guard keeps a bad position from indexing
      // outside the vector.
      if (p >= 0 && p < int(order.size())) cells.insert({order[p].row, order[p].col});
    }
    // The set swallows repeats, so a line that names a cell twice ends up with fewer cells than
    // positions.
    EXPECT_EQ(cells.size(), line.positions.size()) << "a line visits a cell twice";
    out.insert(cells);
  }
  return out;
}

// Gives the line check's candidates the same set-of-sets form. Two candidates with identical cells
// would merge into one, which is why the hex test also checks the family size.
LineFamily checkFamily(const LineSet& lines, LineKind kind) {
  LineFamily out;
  for (const auto& candidate : lines.candidates()) {
    if (candidate.kind != kind) continue;
    CellSet cells;
    for (Cell c : candidate.cells) cells.insert({c.row, c.col});
    out.insert(cells);
  }
  return out;
}

// A multiset keeps repeated lengths, so two lines of 5 cells count as two entries.
std::multiset<std::size_t> lengths(const LineFamily& family) {
  std::multiset<std::size_t> out;
  for (const CellSet& line : family) out.insert(line.size());
  return out;
}

TEST(PreviewLines, HexTablesAndTheShippedWalksDescribeTheSame27Lines) {
  std::string error;
  const auto layout = loadHexLayout(kAssets / "boards" / "hex.xml", &error);
  ASSERT_TRUE(layout) << error;
  const BoardModel board = BoardModel::hex();
  const std::vector<Cell> order = listOrder(board);
  // Positions are looked up in this list below, so a wrong length stops the test before any
  // comparison.
  ASSERT_EQ(int(order.size()), hexrows::kCells);
  const std::vector<PreviewLine> preview = hexPreviewLines();
  ASSERT_EQ(preview.size(), 27u);
  const LineSet check = LineSet::forBoard(board, *layout);

  const struct {
    const char* name;
    PreviewFamily preview;
    LineKind check;
  } families[] = {
      {"rows", PreviewFamily::Row, LineKind::Row},
      {"first diagonals", PreviewFamily::Diagonal1, LineKind::Walk1},
      {"second diagonals", PreviewFamily::Diagonal2, LineKind::Walk2},
  };
  // Each family covers the board once, and these lengths add up to 61 cells. The multiset ignores
  // the order in which the lines come.
  const std::multiset<std::size_t> expectedLengths{5, 6, 7, 8, 9, 8, 7, 6, 5};
  LineFamily all;
  for (const auto& f : families) {
    SCOPED_TRACE(f.name);
    const LineFamily lit = previewFamily(preview, f.preview, order);
    const LineFamily cleared = checkFamily(check, f.check);
    EXPECT_EQ(lit.size(), 9u);
    EXPECT_EQ(lengths(lit), expectedLengths);
    EXPECT_EQ(lit, cleared);
    all.insert(lit.begin(), lit.end());
  }
  // The union would hold fewer than 27 sets if one line turned up in two families.
  EXPECT_EQ(all.size(), 27u) << "two families share a line";
}

TEST(PreviewLines, HexTablesMatchTheBoardShape) {
  const BoardModel board = BoardModel::hex();
  for (int r = 0; r < hexrows::kRows; ++r) {
    SCOPED_TRACE("row " + std::to_string(r));
    // Row r runs from column max(0, r - 4) to min(8, r + 4). Row 0 covers columns 0 to 4, which is
    // 5 cells; row 6 covers 2 to 8, which is 7.
    const int first = std::max(0, r - 4);
    EXPECT_EQ(hexrows::kRowStart[r], board.listIndex(r, first));
    EXPECT_EQ(hexrows::kRowLength[r], std::min(8, r + 4) - first + 1);
  }
}

// The square lines, checked against the line check on each board size.
TEST(PreviewLines, SquareLinesAreTheRowsAndColumnsOfTheLineCheck) {
  for (int n : {8, 10}) {
    SCOPED_TRACE("side " + std::to_string(n));
    const BoardModel board = BoardModel::square(n);
    const std::vector<Cell> order = listOrder(board);
    const std::vector<PreviewLine> preview = squarePreviewLines(n, n, int(order.size()));
    // There is one line for each row and one for each column, so side 8 gives 16 lines and side 10
    // gives 20.
    ASSERT_EQ(preview.size(), std::size_t(2 * n));
    const LineSet check = LineSet::forBoard(board);
    EXPECT_EQ(previewFamily(preview, PreviewFamily::Row, order), checkFamily(check, LineKind::Row));
    EXPECT_EQ(previewFamily(preview, PreviewFamily::Column, order), checkFamily(check, LineKind::Column));
  }
}

TEST(PreviewLines, ColumnPositionsPastTheListAreLeftOut) {
  // A list cut short after 10 cells of a 4 x 4 grid: column 1 keeps 1, 5, 9.
  const std::vector<PreviewLine> lines = squarePreviewLines(4, 4, 10);
  // Positions count along the rows, so column 1 would be 1, 5, 9, 13, and 13 falls outside a list
  // of 10. Index 2 being column 1 and index 7 being row 3 fits columns and rows alternating in the
  // result.
  EXPECT_EQ(lines[2].family, PreviewFamily::Column);
  EXPECT_EQ(lines[2].positions, (std::vector<int>{1, 5, 9}));
  EXPECT_EQ(lines[7].family, PreviewFamily::Row);
  // Row 3 would need positions 12 to 15. It stays in the result as an empty line, so the indexes
  // of the other lines do not shift.
  EXPECT_TRUE(lines[7].positions.empty()) << "row 3 lies wholly past the list";
}

// Only the first line is complete: position 4 is free, which rules out the second and the last.
// The line without positions must not count as complete, though no position of it is unoccupied.
TEST(PreviewLines, CompleteLinesNeedEveryPositionOccupied) {
  const std::vector<PreviewLine> lines{
      {PreviewFamily::Row, {0, 1, 2}},
      {PreviewFamily::Row, {3, 4}},
      {PreviewFamily::Row, {}},
      {PreviewFamily::Row, {4, 9}},  // 9 lies past the board
  };
  const std::vector<bool> occupied{true, true, true, true, false};
  const auto complete = completeLines(lines, occupied);
  ASSERT_EQ(complete.size(), 1u);
  // The result points into the input vector, so that vector must outlive it and must not be
  // resized while the pointers are in use.
  EXPECT_EQ(complete[0], &lines[0]);
  EXPECT_TRUE(completeLines(lines, std::vector<bool>(5, false)).empty());
}

}  // namespace
}  // namespace varnel
