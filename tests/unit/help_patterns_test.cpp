// The guided game's patterns against the rules: the step's piece dropped
// where the hand points closes the lines the step waits for, and no others.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "rules/board_model.h"
#include "rules/hex_layout.h"
#include "rules/rules.h"
#include "rules/shape.h"
#include "tutorial/help_patterns.h"

namespace varnel {
namespace {

// Rebuilds the board of each guided step from the tutorial's own tables, drops the step's piece on
// its target cell and counts the lines that close. SetUp loads the shapes and, for the hexagonal
// board, its layout; boardFor then splits the pattern into filled and open cells, and
// linesAfterDrop applies the real placing and line rules. The same test body runs for three
// boards, so a change to a table, a shape file or the line rules can fail on one board alone.
const std::filesystem::path kAssets = VARNEL_SOURCE_ASSETS;

struct BoardCase {
  const char* name;
  int size;  // 8, 10, or 0 for the hexagonal board
};

class HelpPatterns : public ::testing::TestWithParam<BoardCase> {
 protected:
  // A failed ASSERT here also keeps the test body from running, so the body can rely on a loaded
  // catalogue.
  void SetUp() override {
    std::string error;
    hex = GetParam().size == 0;
    auto shapes = loadCatalogue(kAssets / "pieces" / (hex ? "hex.xml" : "square.xml"), &error);
    ASSERT_TRUE(shapes) << error;
    catalogue = *shapes;
    if (hex) {
      auto l = loadHexLayout(kAssets / "boards" / "hex.xml", &error);
      ASSERT_TRUE(l) << error;
      layout = *l;
    }
  }

  // The board as the step draws it; `inPlay` gets the cells a piece may be dropped on.
  BoardModel boardFor(int step, std::vector<Cell>& inPlay) const {
    BoardModel b = hex ? BoardModel::hex() : BoardModel::square(GetParam().size);
    if (hex) {
      const auto list = hexHelpList(step);
      for (DictionaryData d : hexHelpCells(step)) {
        EXPECT_TRUE(b.hasCell(d.X, d.Y)) << d.X << "," << d.Y;
        // The list is flat with nine entries per X: cell (2, 3) is entry 21. An empty name marks
        // an open cell.
        const std::string& gem = list.at(size_t(d.X * 9 + d.Y));
        if (gem.empty())
          inPlay.push_back({d.X, d.Y});
        else
          b.fill(d.X, d.Y, gemIdFromSpriteName(gem));
      }
      return b;
    }
    const auto list = squareHelpList(step);
    const int n = GetParam().size;
    for (int r = 0; r < n; ++r)
      for (int c = 0; c < n; ++c) {
        // Step 0 uses rows 4 to 6, step 1 columns 4 to 6, and step 2 the whole board.
        const bool pattern = step == 0 ? (r >= 4 && r <= 6) : step == 1 ? (c >= 4 && c <= 6) : true;
        // In step 2 only the 2x2 hole at rows and columns 4 and 5 is open to the piece. Other
        // empty cells there stay empty and are not offered as drop cells.
        const bool hole = step == 2 && r >= 4 && r <= 5 && c >= 4 && c <= 5;
        // The stride is 10 on the 8x8 board too, so both square sizes read the same table: cell
        // (4, 5) is entry 45 on either.
        const std::string& gem = list.at(size_t(r * 10 + c));
        if (!pattern) continue;
        if (!gem.empty())
          b.fill(r, c, gemIdFromSpriteName(gem));
        else if (step < 2 || hole)
          inPlay.push_back({r, c});
      }
    return b;
  }

  // The board is taken by value, so the drop leaves the caller's copy as it was. Only the
  // hexagonal board needs the layout's column lists; square boards pass empty ones.
  std::vector<Line> linesAfterDrop(BoardModel b, const Shape& piece, Cell at) const {
    EXPECT_TRUE(canPlace(b, piece, at.row, at.col));
    placeShape(b, piece, at.row, at.col, 1);
    return hex ? findLines(b, layout.column1List, layout.column2List) : findLines(b, {}, {});
  }

  bool hex = false;
  std::vector<Shape> catalogue;
  HexLayout layout;
};

TEST_P(HelpPatterns, TheDropTheHandShowsClosesTheLinesTheStepWaitsFor) {
  for (int step = 0; step < 3; ++step) {
    SCOPED_TRACE(helpSteps()[size_t(step)].mode);
    const HelpStep& st = helpSteps()[size_t(step)];
    std::vector<Cell> inPlay;
    const BoardModel board = boardFor(step, inPlay);
    const Cell target = hex ? st.hexTarget : st.squareTarget;
    EXPECT_NE(std::find(inPlay.begin(), inPlay.end(), target), inPlay.end()) << "the hand points at an open cell";
    const Shape& piece = catalogue.at(size_t(st.pieceKind));
    const LineCounts n = countLines(linesAfterDrop(board, piece, target));
    const int rows = n.rows + n.walks1;  // reported as "row"
    const int columns = n.columns + n.walks2;
    if (step == 0) {
      // On the square boards only rows 4 to 6 hold gems in this step, so the piece can complete
      // those three rows but no column. Step 1 is the same turned on its side.
      EXPECT_EQ(rows, 3);
      EXPECT_EQ(columns, 0);
    } else if (step == 1) {
      EXPECT_EQ(rows, 0);
      EXPECT_EQ(columns, 3);
    } else {
      EXPECT_GE(rows, 1);
      EXPECT_GE(columns, 1) << "the last step closes both kinds";
    }
    // Every open cell the step offers is filled by the right drop, so the board is clean after it.
    for (Cell c : cellsCovered(piece, target.row, target.col))
      EXPECT_NE(std::find(inPlay.begin(), inPlay.end(), c), inPlay.end()) << c.row << "," << c.col;
  }
}

INSTANTIATE_TEST_SUITE_P(Boards, HelpPatterns,
                         ::testing::Values(BoardCase{"Square8", 8}, BoardCase{"Square10", 10}, BoardCase{"Hex", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace varnel
