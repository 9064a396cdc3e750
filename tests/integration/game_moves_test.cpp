// Single moves played through the driver: drops that fit, drops that miss,
// and the line clears they cause.
#include <gtest/gtest.h>

#include "engine/ui_text.h"
#include "game_fixture.h"

namespace varnel {
namespace {

using testing_support::countOf;
using testing_support::GameFixture;
using testing_support::gridOf;
using testing_support::json;

// ---- A drop that fits ------------------------------------------------------

struct DropCase {
  // One drop on a board with no filled cells. The kind is a catalogue name, and putPiece fails the
  // test if the tray does not know it.
  const char* name;
  const char* mode;
  // The hexa cases pass 8 here as well, although their cells run over rows and columns 0 to 8.
  int board;
  const char* kind;
  // Where the piece's anchor goes. Its other cells follow from the offsets stored with the piece.
  int row, col;
  friend void PrintTo(const DropCase& c, std::ostream* os) { *os << c.name; }
};

class DropThatFits : public GameFixture, public ::testing::WithParamInterface<DropCase> {};

TEST_P(DropThatFits, FillsExactlyThePieceCellsAndScoresOnePointEach) {
  const DropCase& c = GetParam();
  boot(c.mode, c.board);
  putPiece(0, c.kind);
  // The gem id, the covered cells and the neighbour's node are all read before the drop, since
  // afterwards slot 0 holds no piece to ask.
  const int gem = gemIdIn(0);
  ASSERT_GE(gem, 1);
  const std::vector<Cell> cells = cellsOf(0, c.row, c.col);
  plat::Node* second = pieceIn(1);
  const json before = dump();

  run("place 0 " + std::to_string(c.row) + " " + std::to_string(c.col));
  run("frames 10");
  const json after = dump();

  std::vector<std::string> expected = gridOf(before);
  // The expected grid is the old one with the piece's cells painted in. A filled cell shows its
  // gem id as one digit, so id 3 becomes '3', and this works only for ids up to 9.
  for (Cell cell : cells) {
    ASSERT_EQ(expected.at(cell.row).at(cell.col), '.') << "the case must drop on empty cells";
    expected[cell.row][cell.col] = char('0' + gem);
  }
  EXPECT_EQ(gridOf(after), expected);
  // One point for each cell: BarH2 adds 2 and Square2 adds 4.
  EXPECT_EQ(after["score"], before["score"].get<int>() + int(cells.size()));
  EXPECT_TRUE(after["tray"][0].is_null()) << "the placed piece leaves its slot";
  EXPECT_EQ(pieceIn(1), second) << "the other slots keep their pieces";
  EXPECT_EQ(countOf(after["sounds"], "SFX_BlockPlace"), 1);
  EXPECT_EQ(countOf(after["sounds"], "SFX_MissPlace"), 0);
}

INSTANTIATE_TEST_SUITE_P(Boards, DropThatFits,
                         ::testing::Values(DropCase{"Square8Bar", "classic", 8, "BarH2", 4, 4},
                                           DropCase{"Square10Block", "classic", 10, "Square2", 2, 3},
                                           DropCase{"Square8EdgeCorner", "classic", 8, "BarV3", 2, 0},
                                           DropCase{"HexDiagonal", "hexa", 8, "HexBarDiag3", 4, 4},
                                           DropCase{"HexTriangleAtEdge", "hexa", 8, "HexTriangleDown", 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- A drop that misses ------------------------------------------------------

struct MissCase {
  const char* name;
  const char* mode;
  const char* kind;
  std::vector<Cell> filled;  // set up before the drop
  int row, col;              // where the anchor is dropped
  friend void PrintTo(const MissCase& c, std::ostream* os) { *os << c.name; }
};

class DropThatMisses : public GameFixture, public ::testing::WithParamInterface<MissCase> {};

TEST_P(DropThatMisses, ReturnsThePieceAndChangesNothing) {
  const MissCase& c = GetParam();
  boot(c.mode, 8);
  putPiece(0, c.kind);
  fill(c.filled);
  // The node is kept to compare by identity later, so a new piece of the same kind in the slot
  // would not pass for the old one.
  plat::Node* piece = pieceIn(0);
  // Taking the dump here also empties the list of sounds, so the counts below belong to the drop
  // alone.
  const json before = dump();

  run("place 0 " + std::to_string(c.row) + " " + std::to_string(c.col));
  run("frames 5");
  const json after = dump();

  EXPECT_EQ(gridOf(after), gridOf(before));
  EXPECT_EQ(after["score"], before["score"]);
  ASSERT_EQ(pieceIn(0), piece) << "the same piece is back in its slot";
  // Scale 0.5 and position (0, -50) are a piece's resting pose in its slot. The values are
  // compared exactly, so the way back must end on them and be over within 5 frames.
  EXPECT_EQ(piece->localScale().x, 0.5f);
  EXPECT_EQ(piece->localScale().y, 0.5f);
  EXPECT_EQ(piece->anchoredPosition().x, 0.0f);
  EXPECT_EQ(piece->anchoredPosition().y, -50.0f);
  EXPECT_EQ(countOf(after["sounds"], "SFX_MissPlace"), 1);
  EXPECT_EQ(countOf(after["sounds"], "SFX_BlockPlace"), 0);

  // The piece can still be placed afterwards.
  run("place 0 6 3");
  run("frames 5");
  // The dump after the miss already took its sounds, so this counts the second drop only. The
  // target (6, 3) and the cell to its right are free in every case, and both exist on the hexagon,
  // whose row 6 holds columns 2 to 8.
  EXPECT_EQ(countOf(dump()["sounds"], "SFX_BlockPlace"), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, DropThatMisses,
                         ::testing::Values(
                             // Only the anchor cell is taken; the other cell would be free.
                             MissCase{"FilledAnchor", "classic", "BarH2", {{4, 4}}, 4, 4},
                             MissCase{"FilledOffsetCell", "classic", "BarH2", {{4, 5}}, 4, 4},
                             MissCase{"OffsetPastTheEdge", "classic", "BarH2", {}, 4, 7},
                             MissCase{"AnchorAboveTheBoard", "classic", "Single", {}, -2, 3},
                             MissCase{"AnchorBelowTheBoard", "classic", "Single", {}, 9, 3},
                             // Row 0 of the hexagon holds columns 0..4: (0, 5) has no cell.
                             MissCase{"HexOffsetOnAMissingPosition", "hexa", "HexBarRow2", {}, 0, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Line clears -----------------------------------------------------------

struct ClearCase {
  const char* name;
  const char* mode;
  int board;
  std::vector<Cell> lines;       // every cell of the lines that complete
  Cell hole;                     // left empty in `lines`, filled by a single
  std::vector<Cell> bystanders;  // filled, in no line, must stay
  // What the lines add on top of the 1 point for the placed single: 10 for one line, 30 for two.
  int linePoints;
  const char* sound;
  int soundCount;
  friend void PrintTo(const ClearCase& c, std::ostream* os) { *os << c.name; }
};

// Fits the square boards only, where each row starts at column 0 and n is the board's size. The
// rows of the hexagon have other bounds.
std::vector<Cell> rowCells(int row, int n) {
  std::vector<Cell> v;
  for (int c = 0; c < n; ++c) v.push_back({row, c});
  return v;
}
std::vector<Cell> columnCells(int col, int n) {
  std::vector<Cell> v;
  for (int r = 0; r < n; ++r) v.push_back({r, col});
  return v;
}
// Keeps a shared cell once. Row 3 and column 6 of an 8 board give 8 + 8 - 1 = 15 cells, so the
// test neither fills nor counts the crossing twice.
std::vector<Cell> join(std::vector<Cell> a, const std::vector<Cell>& b) {
  for (Cell c : b)
    if (std::find(a.begin(), a.end(), c) == a.end()) a.push_back(c);
  return a;
}
// Hexagon cells with column - row == k.
std::vector<Cell> hexDiagonal(int k) {
  // Row r of the hexagon holds columns max(0, r - 4) to min(8, r + 4), and positions outside are
  // skipped. For k = 0 all 9 rows have a cell; for k = -4 only rows 4 to 8 do, from (4, 0) to (8,
  // 4).
  std::vector<Cell> v;
  for (int r = 0; r < 9; ++r)
    if (int c = r + k; c >= std::max(0, r - 4) && c <= std::min(8, r + 4)) v.push_back({r, c});
  return v;
}
// Hexagon cells of one column.
std::vector<Cell> hexColumn(int c) {
  // The same bounds as in hexDiagonal, with the column fixed. Column 0 gives rows 0 to 4 and
  // column 8 gives rows 4 to 8, 5 cells each.
  std::vector<Cell> v;
  for (int r = 0; r < 9; ++r)
    if (c >= std::max(0, r - 4) && c <= std::min(8, r + 4)) v.push_back({r, c});
  return v;
}

class LineClear : public GameFixture, public ::testing::WithParamInterface<ClearCase> {};

TEST_P(LineClear, ClearsTheLinesCellByCellThenScoresThem) {
  const ClearCase& c = GetParam();
  boot(c.mode, c.board);
  // The mode is read after boot, which sets it. Both kinds cover one cell, so the drop fills the
  // hole and nothing else.
  putPiece(0, GamePlay::GamePlayMode == GameMode::hexa ? "HexSingle" : "Single");
  for (Cell cell : c.lines)
    if (!(cell == c.hole)) fill(cell.row, cell.col, 2);
  fill(c.bystanders, 3);
  const json before = dump();
  const int score = before["score"];

  run("place 0 " + std::to_string(c.hole.row) + " " + std::to_string(c.hole.col));
  // Two frames put the test in the middle of the sweep even for the shortest line of 5 cells. A
  // longer wait could find every picture already gone.
  run("frames 2");
  json mid = dump();
  // The state and the pictures part ways here: the grid has the cells empty at once, while an
  // image keeps its sprite until the sweep reaches it. Counting the sprites left shows how far the
  // sweep has come.
  int stillShown = 0;
  for (Cell cell : c.lines) {
    EXPECT_EQ(gridOf(mid)[cell.row][cell.col], '.') << "the lines' cells are out of play at once";
    const BlockData* d = BlockManager::instance()->findBlock(cell.row, cell.col);
    stillShown += d && d->block && !d->block->sprite.empty();
  }
  EXPECT_GT(stillShown, 0) << "the sweep shows one cell per frame";
  EXPECT_LT(stillShown, int(c.lines.size())) << "the sweep starts in the frame of the drop";
  EXPECT_EQ(mid["score"], score + 1 + c.linePoints) << "the move scores at once";
  // From a score of 0, the Row8 case has 11 in the state by now while the label still reads 1.
  // Code that needs the true score must not take it from the label.
  EXPECT_EQ(GamePlay::instance()->txtScore->text, std::to_string(score + 1))
      << "the shown line points come after the sweep";

  run("frames 40");
  json end = dump();
  std::vector<std::string> expected = gridOf(before);
  for (Cell cell : c.lines) expected[cell.row][cell.col] = '.';
  EXPECT_EQ(gridOf(end), expected) << "the lines are empty, the bystanders stay";
  EXPECT_EQ(end["score"], score + 1 + c.linePoints);

  // Each dump hands over only the sounds since the one before, so the two lists are joined to
  // cover the whole sweep.
  json sounds = mid["sounds"];
  for (const auto& s : end["sounds"]) sounds.push_back(s);
  EXPECT_EQ(countOf(sounds, c.sound), c.soundCount) << sounds.dump();
  // This text is the beginning of every line sound's name, so the count takes in all of them. If
  // it equals the count of the expected sound, no other line sound was played.
  int lineSounds = countOf(sounds, "SFX_Destroy");
  EXPECT_EQ(lineSounds, c.soundCount) << "no other line sound: " << sounds.dump();
}

// Where row 3 and column 6 meet. One single dropped here completes both lines.
const Cell kCross{3, 6};

// In a case with two lines the hole must lie in both, so that one drop completes them together.
// The cell (4, 0) is in column 0 and also in the diagonal -4, as 0 - 4 = -4. Two lines are worth
// 30, more than twice the 10 of a single one.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineClear,
    ::testing::Values(
        ClearCase{"Row8", "classic", 8, rowCells(3, 8), {3, 5}, {{0, 0}, {7, 7}}, 10, "SFX_DestroySingleLine", 1},
        ClearCase{"Column10", "classic", 10, columnCells(9, 10), {0, 9}, {{5, 5}}, 10, "SFX_DestroySingleLine", 1},
        // The multi-line sound plays after each of the two lines.
        ClearCase{"RowAndColumn8",
                  "classic",
                  8,
                  join(rowCells(3, 8), columnCells(6, 8)),
                  kCross,
                  {{0, 0}},
                  30,
                  "SFX_DestroyMultiLine",
                  2},
        ClearCase{"HexRow",
                  "hexa",
                  8,
                  {{4, 0}, {4, 1}, {4, 2}, {4, 3}, {4, 4}, {4, 5}, {4, 6}, {4, 7}, {4, 8}},
                  {4, 8},
                  {{0, 0}},
                  10,
                  "SFX_DestroySingleHexaLine",
                  1},
        // Constant column minus row: the long diagonal of 9 cells.
        ClearCase{"HexFirstDiagonal",
                  "hexa",
                  8,
                  hexDiagonal(0),
                  {5, 5},
                  {{0, 4}, {8, 4}},
                  10,
                  "SFX_DestroySingleHexaLine",
                  1},
        // Constant column: column 0 holds rows 0..4 only.
        ClearCase{"HexSecondDiagonal", "hexa", 8, hexColumn(0), {2, 0}, {{8, 8}}, 10, "SFX_DestroySingleHexaLine", 1},
        ClearCase{"HexTwoDiagonals",
                  "hexa",
                  8,
                  join(hexDiagonal(-4), hexColumn(0)),
                  {4, 0},
                  {{8, 8}},
                  30,
                  "SFX_DestroyMultiHexaLine",
                  2}),
    [](const auto& info) { return std::string(info.param.name); });

class CrossingLines : public GameFixture {};

// Here the order and colour of the cells do not matter, only how often they are met. The set holds
// 15 different cells, yet the sweep must count 16.
TEST_F(CrossingLines, TheCrossingCellIsMetByBothLines) {
  boot("classic", 8);
  putPiece(0, "Single");
  for (Cell cell : join(rowCells(3, 8), columnCells(6, 8)))
    if (!(cell == kCross)) fill(cell.row, cell.col);
  run("place 0 3 6");
  run("frames 40");
  // No dump is taken between the drop and this one, so its log holds the whole sweep.
  const json end = dump();
  // 8 + 8 cells: the crossing cell is met once by each line.
  EXPECT_EQ(countOf(end["log"], "Destroy Block"), 16);
  // Despite its name, the counter goes up by cells met and not by lines: two lines of 8 give 16,
  // not 2.
  EXPECT_EQ(GamePlay::instance()->linesCleared(), 16);
}

}  // namespace
}  // namespace varnel
