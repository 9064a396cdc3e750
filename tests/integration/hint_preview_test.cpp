// While a piece is held over the board: the hint shows where it would land
// and which rows and columns it would complete, and the preview lights every
// line the drop would clear. Driven with `drag`, `move` and `drop`.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/camera.h"
#include "engine/input.h"
#include "game_fixture.h"

namespace varnel {
namespace {

using testing_support::GameFixture;
using testing_support::gridOf;
using testing_support::json;

using CellSet = std::set<std::pair<int, int>>;

// Holds a piece over a prepared board and compares the hint and lit cells in the dump, as well as
// the cells' images, with lists worked out here. The helpers build rows, columns and diagonals,
// which serve both as the cells to fill and as the lines expected to show. A test boots, puts a
// piece in slot 0, fills the board, then drags; the piece stays held between commands until a
// drop, so later moves start from where it was left. Comparisons use sets because the order of
// cells does not matter.
CellSet cellSet(const std::vector<Cell>& cells) {
  CellSet s;
  for (Cell c : cells) s.insert({c.row, c.col});
  return s;
}
// Reads each entry as [row, column]. Repeated entries merge, so a check that must notice
// duplicates has to compare sizes separately.
CellSet cellSet(const json& pairs) {
  CellSet s;
  for (const auto& p : pairs) s.insert({p.at(0).get<int>(), p.at(1).get<int>()});
  return s;
}

std::vector<Cell> squareRow(int row, int n) {
  std::vector<Cell> v;
  for (int c = 0; c < n; ++c) v.push_back({row, c});
  return v;
}
std::vector<Cell> squareColumn(int col, int n) {
  std::vector<Cell> v;
  for (int r = 0; r < n; ++r) v.push_back({r, col});
  return v;
}
// The hexagon as a slanted grid of nine rows: row 0 has columns 0 to 4, row 4 has 0 to 8 and row 8
// has 4 to 8. Keeping column minus row within -4 to 4 cuts off two corners of the 9x9 square.
bool hexHas(int r, int c) { return r >= 0 && r < 9 && c >= std::max(0, r - 4) && c <= std::min(8, r + 4); }
std::vector<Cell> hexRow(int row) {
  std::vector<Cell> v;
  for (int c = 0; c < 9; ++c)
    if (hexHas(row, c)) v.push_back({row, c});
  return v;
}
// Cells whose column minus row is k: the first diagonal family.
std::vector<Cell> hexDiagonal(int k) {
  // k = 0 gives the nine cells from (0, 0) to (8, 8), and k = 4 the five from (0, 4) to (4, 8).
  // Beyond -4 to 4 the list is empty.
  std::vector<Cell> v;
  for (int r = 0; r < 9; ++r)
    if (hexHas(r, r + k)) v.push_back({r, r + k});
  return v;
}
// Keeps the first copy of a repeated cell, so a row and a column that cross give 8 + 8 - 1 = 15
// cells on the 8x8 board.
std::vector<Cell> join(std::vector<std::vector<Cell>> parts) {
  std::vector<Cell> out;
  for (const auto& part : parts)
    for (Cell c : part)
      if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
  return out;
}
// Works on its own copy, so the caller's list stays whole. Cells in gone that are not in the list
// are ignored.
std::vector<Cell> without(std::vector<Cell> cells, const std::vector<Cell>& gone) {
  std::erase_if(cells, [&](Cell c) { return std::find(gone.begin(), gone.end(), c) != gone.end(); });
  return cells;
}

// The setUp here, with a small s, is a plain helper with arguments and not GoogleTest's SetUp, so
// it runs just where a test calls it.
class HintFixture : public GameFixture {
 protected:
  // A held piece's gem differs from the board's, so its highlight shows.
  void setUp(const char* mode, int board, const char* kind, const std::vector<Cell>& filled) {
    boot(mode, board);
    putPiece(0, kind);
    pieceGem_ = gemIdIn(0);
    // A failed ASSERT returns from setUp alone; the calling test carries on with an unfilled
    // board.
    ASSERT_GE(pieceGem_, 1);
    // Gives another gem within 1 to 6: 1 becomes 2, 5 becomes 6, and 6 wraps round to 1.
    fill(filled, pieceGem_ % 6 + 1);
  }

  // Gem ids count from 1 and the sprite list from 0. Needs setUp first, since a pieceGem_ of 0
  // would give an index out of range.
  std::string pieceSprite() const { return BlockManager::instance()->GemSprites.at(pieceGem_ - 1); }

  void drag(int row, int col) { run("drag 0 " + std::to_string(row) + " " + std::to_string(col)); }

  // Moves the held piece so its anchor is over another cell or point, in two
  // drag steps: the first step's target query still sees the piece where it
  // was.
  void moveAnchorTo(plat::Vec2 screen) {
    GamePlay* gp = GamePlay::instance();
    ASSERT_NE(gp, nullptr);
    // Needs a held piece, so a drag must come first; with nothing selected the check below ends
    // the move.
    Block* held = gp->SelectedObject ? gp->SelectedObject->getComponent<Block>() : nullptr;
    ASSERT_NE(held, nullptr);
    const plat::Camera& cam = engine->camera();
    const plat::Vec2 anchor = cam.worldToScreen(held->ObjectDetails.ColliderObject->worldCentre());
    // The pointer need not sit on the anchor, so it is shifted by the distance the anchor has to
    // travel. With the pointer at (100, 200), the anchor at (100, 260) and the goal cell at (150,
    // 300), the shift is (50, 40) and the pointer goes to (150, 240).
    const plat::Vec2 goal = engine->input().pointerPosition() + (screen - anchor);
    auto move = [](plat::Vec2 at) { return "move " + std::to_string(at.x) + " " + std::to_string(at.y); };
    // Half a pixel short, so the second command is still a real movement, made with the piece
    // practically in place.
    run(move(goal + plat::Vec2{0.5f, 0}));
    run(move(goal));
  }
  void moveAnchorTo(int row, int col) {
    // Cells are found by node name, for example Block_3_4. A position the hexagon lacks has no
    // such node and fails the check.
    plat::Node* cell =
        BlockManager::instance()->node().findChild("Block_" + std::to_string(row) + "_" + std::to_string(col));
    ASSERT_NE(cell, nullptr);
    moveAnchorTo(engine->camera().worldToScreen(cell->worldCentre()));
  }
  void moveAnchorOffTheBoard() {
    // Uses the last tray slot as a point that is surely not over a cell.
    moveAnchorTo(engine->camera().worldToScreen(BlockTrayManager::instance()->slots().at(2)->worldCentre()));
  }

  // Every cell shows what the hint says: hinted cells the piece's gem at
  // half alpha, cells of a highlighted line the piece's gem, other filled
  // cells their own gem opaque, empty cells nothing.
  void expectBoardShows(const CellSet& hint, const CellSet& highlighted) {
    const std::string gem = pieceSprite();
    // Walks the board's own cells, so positions cut off the hexagon are not looked at.
    for (const BlockData& d : BlockManager::instance()->BlockList) {
      SCOPED_TRACE("cell " + std::to_string(d.rowId) + "," + std::to_string(d.columnId));
      const plat::Image* img = d.block.get();
      ASSERT_NE(img, nullptr);
      const bool inHint = hint.count({d.rowId, d.columnId}) > 0;
      const bool inLine = highlighted.count({d.rowId, d.columnId}) > 0;
      // Tested first because a completed line includes the cells the piece would fill. These are
      // in both sets and must show at half alpha, not opaque.
      if (inHint) {
        EXPECT_FLOAT_EQ(img->color.a, 0.5f);
        EXPECT_EQ(img->sprite, gem);
      } else if (d.isFilled) {
        // Compares the whole colour, so a tint left behind by an earlier hint fails as well as a
        // wrong alpha.
        EXPECT_EQ(img->color, plat::Color::white());
        // The cell's own sprite is kept in BlockData while the image borrows the piece's gem,
        // which is what lets a line return to its old look.
        EXPECT_EQ(img->sprite, inLine ? gem : d.sprite);
      } else {
        EXPECT_FLOAT_EQ(img->color.a, 0.0f);
        EXPECT_FALSE(inLine) << "an empty cell is never in a complete line";
      }
    }
  }

  // The gem id of the piece in slot 0, counted from 1; 0 until setUp has run.
  int pieceGem_ = 0;
};

// ---- The hint --------------------------------------------------------------

struct HintCase {
  const char* name;
  const char* mode;
  int board;
  const char* kind;
  std::vector<Cell> filled;
  // The cell under the piece's anchor; the piece's other cells are offsets from it.
  Cell target;
  // When false the hint must be empty, and nothing may be highlighted either.
  bool shows;
  std::vector<Cell> highlighted;  // cells of the rows and columns completed
  // GoogleTest finds this by argument lookup and prints the case's name in failures in place of
  // raw bytes.
  friend void PrintTo(const HintCase& c, std::ostream* os) { *os << c.name; }
};

class Hint : public HintFixture, public ::testing::WithParamInterface<HintCase> {};

TEST_P(Hint, ShowsThePieceWhereItWouldLandAndTheLinesItCompletes) {
  const HintCase& c = GetParam();
  setUp(c.mode, c.board, c.kind, c.filled);
  const CellSet covered = cellSet(cellsOf(0, c.target.row, c.target.col));
  drag(c.target.row, c.target.col);

  // covered is worked out even for a spot where the piece does not fit, and is then dropped in
  // favour of an empty set.
  const CellSet hint = c.shows ? covered : CellSet{};
  EXPECT_EQ(cellSet(dump()["hint"]), hint);
  expectBoardShows(hint, cellSet(c.highlighted));
  // The set above would hide a cell hinted twice; the size of the game's own list shows it.
  EXPECT_EQ(GamePlay::instance()->hintColorBlocks.size(), hint.size());
}

// The gap is two cells wide, just what BarH2 covers when its anchor is at (3, 3).
const std::vector<Cell> kRow3Gap = without(squareRow(3, 8), {{3, 3}, {3, 4}});
// The 15 cells of the crossing lines without their shared one: a single cell at (3, 3) completes
// both.
const std::vector<Cell> kCross3 = without(join({squareRow(3, 8), squareColumn(3, 8)}), {{3, 3}});
const std::vector<Cell> kCross9 = without(join({squareRow(9, 10), squareColumn(9, 10)}), {{9, 9}});
const std::vector<Cell> kCross7 = without(join({squareRow(7, 8), squareColumn(7, 8)}), {{7, 7}});

// The refused cases differ in what blocks them. BarH2 at (4, 4) also needs (4, 5), which is filled
// in one case, and HexBarRow2 at (0, 4) needs a column 5 that row 0 does not have.
INSTANTIATE_TEST_SUITE_P(
    Cases, Hint,
    ::testing::Values(HintCase{"OneCellOnAnEmptyBoard", "classic", 8, "Single", {}, {3, 3}, true, {}},
                      HintCase{"AnchorOnAFilledCell", "classic", 8, "BarH2", {{4, 4}}, {4, 4}, false, {}},
                      HintCase{"OffsetOnAFilledCell", "classic", 8, "BarH2", {{4, 5}}, {4, 4}, false, {}},
                      HintCase{"OffsetPastTheEdge", "classic", 8, "BarH3", {}, {3, 0}, false, {}},
                      HintCase{"HexOffsetOnAMissingPosition", "hexa", 8, "HexBarRow2", {}, {0, 4}, false, {}},
                      HintCase{"CompletesARow", "classic", 8, "BarH2", kRow3Gap, {3, 3}, true, squareRow(3, 8)},
                      HintCase{"CompletesARowAndAColumn",
                               "classic",
                               8,
                               "Single",
                               kCross3,
                               {3, 3},
                               true,
                               join({squareRow(3, 8), squareColumn(3, 8)})},
                      // The last row and column of the board: on 8x8 the loops' indices 8
                      // and 9 find no cells and leave the rest as it is.
                      HintCase{"LastRowAndColumnOn8",
                               "classic",
                               8,
                               "Single",
                               kCross7,
                               {7, 7},
                               true,
                               join({squareRow(7, 8), squareColumn(7, 8)})},
                      HintCase{"LastRowAndColumnOn10",
                               "classic",
                               10,
                               "Single",
                               kCross9,
                               {9, 9},
                               true,
                               join({squareRow(9, 10), squareColumn(9, 10)})},
                      HintCase{"HexRow", "hexa", 8, "HexSingle", without(hexRow(0), {{0, 2}}), {0, 2}, true, hexRow(0)},
                      // Only rows and columns are highlighted; a diagonal is left to the preview.
                      HintCase{"HexDiagonalIsNotHighlighted",
                               "hexa",
                               8,
                               "HexSingle",
                               without(hexDiagonal(0), {{4, 4}}),
                               {4, 4},
                               true,
                               {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HintFixture, HintFollowsTheAnchorAndLeavesWithIt) {
  setUp("classic", 8, "Single", kRow3Gap);
  const std::vector<Cell> row3 = squareRow(3, 8);
  fill(3, 4, pieceGem_ % 6 + 1);  // leaves (3, 3) as the row's only gap

  drag(3, 3);
  EXPECT_EQ(cellSet(dump()["hint"]), (CellSet{{3, 3}}));
  expectBoardShows({{3, 3}}, cellSet(row3));

  // Row 4 is empty, so the hint moves there without completing anything, and row 3 has to give up
  // its highlight.
  moveAnchorTo(4, 3);
  EXPECT_EQ(cellSet(dump()["hint"]), (CellSet{{4, 3}}));
  expectBoardShows({{4, 3}}, {});  // (3, 3) transparent again, row 3 its own gems

  moveAnchorOffTheBoard();
  EXPECT_TRUE(dump()["hint"].empty());
  expectBoardShows({}, {});

  moveAnchorTo(3, 3);
  EXPECT_EQ(cellSet(dump()["hint"]), (CellSet{{3, 3}})) << "back on the same cell shows it again";
  expectBoardShows({{3, 3}}, cellSet(row3));
}

// ---- The preview -------------------------------------------------------------

struct PreviewCase {
  const char* name;
  const char* mode;
  int board;
  const char* kind;
  // Includes the cells the piece itself will cover; the test takes those out before filling so
  // that the piece fits.
  std::vector<Cell> lines;  // every cell of the lines the drop completes
  Cell target;
  Cell bystander;  // filled, in no complete line
  friend void PrintTo(const PreviewCase& c, std::ostream* os) { *os << c.name; }
};

class Preview : public HintFixture, public ::testing::WithParamInterface<PreviewCase> {};

TEST_P(Preview, LightsTheLinesTheDropWouldCompleteUntilTheHintMoves) {
  const PreviewCase& c = GetParam();
  // Boots directly, without setUp, because the overlay is checked by its own colour and the
  // piece's gem plays no part. pieceGem_ therefore stays 0 here.
  boot(c.mode, c.board);
  putPiece(0, c.kind);
  const std::vector<Cell> covered = cellsOf(0, c.target.row, c.target.col);
  fill(without(c.lines, covered), 2);
  // A filled cell outside the lines, there to catch a preview that lights filled cells in general.
  fill(c.bystander.row, c.bystander.col, 3);
  const CellSet lines = cellSet(c.lines);
  ASSERT_TRUE(dump()["lit"].empty());

  drag(c.target.row, c.target.col);
  json d = dump();
  ASSERT_EQ(cellSet(d["hint"]), cellSet(covered));
  EXPECT_EQ(cellSet(d["lit"]), lines);
  for (const BlockData& b : BlockManager::instance()->BlockList) {
    // The light is a separate image on the cell's first child, white when lit and fully
    // transparent when dark, so another child put before it would break this lookup.
    const plat::Image* overlay = b.block->node().child(0)->getComponent<plat::Image>();
    const plat::Color expected = lines.count({b.rowId, b.columnId}) ? plat::Color::white() : plat::Color::clear();
    EXPECT_EQ(overlay->color, expected) << b.rowId << "," << b.columnId;
  }

  run("frames 3");
  EXPECT_EQ(cellSet(dump()["lit"]), lines) << "stays lit while the hint stays";

  moveAnchorOffTheBoard();
  EXPECT_TRUE(dump()["lit"].empty()) << "the frame the hint goes, the overlays go dark";

  moveAnchorTo(c.target.row, c.target.col);
  EXPECT_EQ(cellSet(dump()["lit"]), lines);
}

// Covers all three directions of the hexagon. Column 6 starts at row 2, because row 1 ends at
// column 5, and so has seven cells.
INSTANTIATE_TEST_SUITE_P(
    Cases, Preview,
    ::testing::Values(
        PreviewCase{"Row3On8", "classic", 8, "BarH2", squareRow(3, 8), {3, 3}, {4, 0}},
        PreviewCase{
            "RowAndColumnOn8", "classic", 8, "Single", join({squareRow(3, 8), squareColumn(3, 8)}), {3, 3}, {5, 5}},
        PreviewCase{"Column9On10", "classic", 10, "BarV2", squareColumn(9, 10), {4, 9}, {0, 8}},
        PreviewCase{"HexRow4", "hexa", 8, "HexBarRow2", hexRow(4), {4, 6}, {3, 3}},
        // From the first cell of row 0 to the last cell of row 8.
        PreviewCase{"HexLongDiagonal", "hexa", 8, "HexSingle", hexDiagonal(0), {8, 8}, {0, 1}},
        // From place 4 of row 0 down to the end of row 4.
        PreviewCase{"HexShortDiagonal", "hexa", 8, "HexSingle", hexDiagonal(4), {2, 6}, {1, 4}},
        // A column of the hexagon: the second diagonal family.
        PreviewCase{"HexColumn6",
                    "hexa",
                    8,
                    "HexSingle",
                    {{2, 6}, {3, 6}, {4, 6}, {5, 6}, {6, 6}, {7, 6}, {8, 6}},
                    {5, 6},
                    {4, 5}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HintFixture, PreviewStaysLitAfterTheDropUntilEachCellIsCleared) {
  setUp("classic", 8, "BarH2", kRow3Gap);
  drag(3, 3);
  ASSERT_EQ(cellSet(dump()["lit"]), cellSet(squareRow(3, 8)));

  run("drop");
  // The grid empties at once while the gems vanish over the following frames. Checking frame by
  // frame catches an overlay that outlives its gem; 20 frames leave ample time for the eight cells
  // of the row.
  for (int frame = 0; frame < 20; ++frame) {
    const json d = dump();
    const auto grid = gridOf(d);
    for (const auto& p : d["lit"]) {
      const int r = p.at(0), col = p.at(1);
      EXPECT_TRUE(shows(r, col)) << "a lit cell still shows its gem, frame " << frame;
    }
    EXPECT_EQ(grid.at(3), "........") << "the row is out of play from the drop on";
    run("frames 1");
  }
  const json end = dump();
  EXPECT_TRUE(end["lit"].empty());
  EXPECT_EQ(gridOf(end).at(3), "........");
}

// ---- Driver commands -------------------------------------------------------------

TEST_F(HintFixture, DragAndDropRefuseWhatAHandCouldNotDo) {
  setUp("classic", 8, "Single", {});
  EXPECT_FALSE(execute("drop").ok) << "nothing is held";
  // drag takes a slot, a row and a column, so one number too few and one too many are both
  // refused.
  EXPECT_FALSE(execute("drag 0 3").ok);
  EXPECT_FALSE(execute("drag 3 3 3").ok);
  drag(3, 3);
  EXPECT_FALSE(execute("drag 1 4 4").ok) << "a piece is already held";
  run("drop");
  run("frames 2");
  // The grid writes a gem as its digit, so gem 4 reads '4'. This also shows that the refused
  // second drag left the held piece alone.
  EXPECT_EQ(gridOf(dump()).at(3).at(3), char('0' + pieceGem_));
  EXPECT_FALSE(execute("drag 0 1 1").ok) << "the slot is empty now";
}

}  // namespace
}  // namespace varnel
