// The data every game is played with is compiled into the rule core, and
// each board has one definition of its cells, which the lines, the screen
// and the guided game use.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "rules/game_setup.h"
#include "rules/probability_pool.h"

namespace varnel {
namespace {

const std::filesystem::path kAssets = VARNEL_SOURCE_ASSETS;

std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(BuiltinData, IsTheShippedFilesByteForByteAndParsesWhole) {
  EXPECT_EQ(builtinSquareCatalogueXml(), fileText(kAssets / "pieces" / "square.xml"));
  EXPECT_EQ(builtinHexCatalogueXml(), fileText(kAssets / "pieces" / "hex.xml"));
  EXPECT_EQ(builtinHexBoardXml(), fileText(kAssets / "boards" / "hex.xml"));
  std::string error;
  ASSERT_TRUE(parseCatalogue(builtinSquareCatalogueXml(), &error)) << error;
  EXPECT_EQ(error, "") << "every square piece loads";
  ASSERT_TRUE(parseCatalogue(builtinHexCatalogueXml(), &error)) << error;
  EXPECT_EQ(error, "") << "every hexagonal piece loads";
  ASSERT_TRUE(parseHexLayout(builtinHexBoardXml(), &error)) << error;
  EXPECT_EQ(error, "") << "every walk of the hexagonal board loads";
  EXPECT_GE(builtinCatalogue(BoardKind::square8).size(), size_t(kDealtKinds));
  EXPECT_GE(builtinCatalogue(BoardKind::hex).size(), size_t(kDealtKinds));
  for (const Shape& s : builtinCatalogue(BoardKind::square10)) EXPECT_TRUE(s.prepared()) << s.name;
}

// The hexagon: nine rows of 5, 6, 7, 8, 9, 8, 7, 6 and 5 cells, row r from
// column max(0, r - 4) to min(8, r + 4). A column taken from any row shows here.
TEST(BoardShapes, TheHexagonIsSixtyOneCellsInRowsOfFiveToNine) {
  const BoardModel hex = boardShape(BoardKind::hex);
  EXPECT_TRUE(hex.isHex());
  EXPECT_EQ(hex.rows(), 9);
  EXPECT_EQ(hex.cols(), 9);
  EXPECT_EQ(hex.cellCount(), 61);
  for (int r = 0; r < 9; ++r)
    for (int c = 0; c < 9; ++c)
      EXPECT_EQ(hex.hasCell(r, c), c >= std::max(0, r - 4) && c <= std::min(8, r + 4)) << r << "," << c;
  EXPECT_EQ(boardShape(BoardKind::square8).cellCount(), 64);
  EXPECT_EQ(boardShape(BoardKind::square10).cellCount(), 100);
}

// Every cell of the hexagon lies on one row and on one line of each
// diagonal family, and every line keeps to the board's cells: the lines are
// those of the board's one definition.
TEST(BoardShapes, TheHexagonsLinesCoverEachCellOncePerFamily) {
  const GameSetup setup = setupFor(GameMode::hexa, BoardKind::hex);
  EXPECT_EQ(setup.emptyBoard, boardShape(BoardKind::hex));
  std::map<LineKind, std::vector<int>> onLines;
  for (const auto& line : setup.lines.candidates()) {
    std::vector<int>& count = onLines[line.kind];
    count.resize(GridBits::kBits);
    for (Cell c : line.cells) {
      EXPECT_TRUE(setup.emptyBoard.hasCell(c.row, c.col)) << "a line through no cell " << c.row << "," << c.col;
      ++count[size_t(GridBits::index(c.row, c.col))];
    }
  }
  ASSERT_EQ(onLines.size(), 3u) << "rows and two diagonal families";
  EXPECT_EQ(setup.lines.size(), 27u) << "9 rows, 9 lines of each family";
  for (const auto& [kind, count] : onLines)
    for (Cell c : setup.emptyBoard.cells())
      EXPECT_EQ(count[size_t(GridBits::index(c.row, c.col))], 1)
          << "family " << int(kind) << " at " << c.row << "," << c.col;
}

struct SetupCase {
  GameMode mode;
  BoardKind board;
  Refill refill;
  bool boom, timed;
  int cells;
};

class SetupFor : public testing::TestWithParam<SetupCase> {};

TEST_P(SetupFor, TheModeAndBoardAloneMakeTheGame) {
  const SetupCase& c = GetParam();
  const GameSetup s = setupFor(c.mode, c.board);
  EXPECT_EQ(s.mode, c.mode);
  EXPECT_EQ(s.board, c.board);
  EXPECT_EQ(s.emptyBoard.cellCount(), c.cells);
  EXPECT_EQ(s.refill, c.refill);
  EXPECT_EQ(s.boom, c.boom);
  EXPECT_EQ(s.timed, c.timed);
  EXPECT_TRUE(s.dealing);
  EXPECT_EQ(s.catalogue.size(), builtinCatalogue(c.board).size());
  EXPECT_EQ(s.pool, fillPool(s.catalogue, kDealtKinds)) << "in catalogue order: a seed deals the same anywhere";
  EXPECT_EQ(s.gemOfColour, kGemOfColour);
  EXPECT_TRUE(playableOn(c.mode, c.board));
  // Two setups of the same game deal the same new game.
  EXPECT_TRUE(newGame(s, 99).sameGame(newGame(setupFor(c.mode, c.board), 99)));
}

INSTANTIATE_TEST_SUITE_P(
    Modes, SetupFor,
    testing::Values(SetupCase{GameMode::classic, BoardKind::square8, Refill::AllEmpty, false, false, 64},
                    SetupCase{GameMode::classic, BoardKind::square10, Refill::AllEmpty, false, false, 100},
                    SetupCase{GameMode::hexa, BoardKind::hex, Refill::AllEmpty, false, false, 61},
                    SetupCase{GameMode::boom, BoardKind::square10, Refill::Always, true, false, 100},
                    SetupCase{GameMode::time, BoardKind::square8, Refill::AllEmpty, false, true, 64}),
    [](const auto& info) { return modeName(info.param.mode) + "_" + boardLabel(info.param.board); });

TEST(BoardKinds, LabelsAndPlayableBoards) {
  for (BoardKind b : {BoardKind::square8, BoardKind::square10, BoardKind::hex}) {
    EXPECT_EQ(boardFromLabel(boardLabel(b)), b);
    EXPECT_EQ(boardKindOf(boardShape(b)), b);
  }
  EXPECT_FALSE(boardFromLabel("9"));
  EXPECT_FALSE(playableOn(GameMode::hexa, BoardKind::square8));
  EXPECT_FALSE(playableOn(GameMode::classic, BoardKind::hex));
  EXPECT_FALSE(playableOn(GameMode::time, BoardKind::hex));
}

}  // namespace
}  // namespace varnel
