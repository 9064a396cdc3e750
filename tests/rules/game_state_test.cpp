// The game state's steps: what a drop, a booster, a collapse, a bang, the
// second chance and an undo do to a whole game.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rules/game_state.h"
#include "rules/hex_layout.h"
#include "rules/probability_pool.h"
#include "rules/rules.h"
#include "support/shipped_hex_layout.h"

namespace varnel {
namespace {

// The fixture's catalogue, by index. The last kind weighs nothing.
enum Kind : int { kSingle, kBarH3, kBarV3, kBig, kUnused };
constexpr int E = -1;    // an empty tray slot
constexpr int kHex = 0;  // board side 0: the hexagonal board

const HexLayout& hexLayout() { return testing_support::shippedHexLayout(); }

// A solid block listed row by row, with the anchor in its upper left corner, so dropping it at (0,
// 0) covers rows 0 to 2 and columns 0 to 2 for box(3, 3).
std::vector<Offset> box(int rows, int cols) {
  std::vector<Offset> cells;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) cells.push_back({r, c});
  return cells;
}

// Builds the rules the tests play by. The catalogue must stay in the order of Kind, because the
// tests use those values as indexes into it. The weights 4, 3, 2, 1 and 0 add up to 10, so a
// single should make up 40 percent of the pieces dealt.
GameSetup game(int side, Refill refill = Refill::AllEmpty, bool boom = false) {
  GameSetup setup = side == kHex ? GameSetup::hex(hexLayout()) : GameSetup::square(side);
  setup.catalogue = {Shape::make("Single", 4, {{0, 0}}), Shape::make("BarH3", 3, {{0, 0}, {0, 1}, {0, 2}}),
                     Shape::make("BarV3", 2, {{0, 0}, {1, 0}, {2, 0}}), Shape::make("Big", 1, box(3, 3)),
                     Shape::make("Unused", 0, {{0, 0}, {1, 0}, {1, 1}})};
  // The pool is made from the catalogue, so it has to be filled after it. The last kind is counted
  // in, and its weight of 0 alone keeps it from being dealt.
  setup.pool = fillPool(setup.catalogue, int(setup.catalogue.size()));
  setup.refill = refill;
  setup.boom = boom;
  return setup;
}

// The setup's empty board with the '#' cells of the rows filled (gem 1);
// rows left out are empty.
BoardModel boardOf(const GameSetup& setup, const std::vector<std::string_view>& rows) {
  // Starting from the setup's own board gives the hexagon its shape. Characters other than '#' are
  // passed over, so a picture may use '.' and '-' as text() does.
  BoardModel board = setup.emptyBoard;
  for (int r = 0; r < int(rows.size()); ++r)
    for (int c = 0; c < int(rows[size_t(r)].size()); ++c)
      if (rows[size_t(r)][size_t(c)] == '#') board.setGem(r, c, 1);
  return board;
}

// '#' filled, '.' empty, '-' no cell.
std::vector<std::string> text(const BoardModel& board) {
  // Gems are not shown: a comparison of two such pictures says which cells are filled, not with
  // what.
  std::vector<std::string> rows;
  for (int r = 0; r < board.rows(); ++r) {
    std::string row;
    for (int c = 0; c < board.cols(); ++c) row += board.isFilled(r, c) ? '#' : board.hasCell(r, c) ? '.' : '-';
    rows.push_back(row);
  }
  return rows;
}

// "row,col" per cell, and ":counter" after a bomb's.
std::string cellsText(const std::vector<Cell>& cells) {
  // The order of the list is kept, so tests that compare this text also fix the order in which
  // cells are reported.
  std::string out;
  for (Cell c : cells) {
    if (!out.empty()) out += ' ';
    out += std::to_string(c.row);
    out += ',';
    out += std::to_string(c.col);
  }
  return out;
}

// Two bombs read as "7,0:8 5,5:2", in the order in which the game holds them.
std::string bombsText(const std::vector<Bomb>& bombs) {
  std::string out;
  for (const Bomb& b : bombs) {
    if (!out.empty()) out += ' ';
    out += cellsText({b.cell});
    out += ':';
    out += std::to_string(b.counter);
  }
  return out;
}

// A game in progress: the board of the rows and the tray of the kinds, each
// slot with its own colour so a piece that moves can be told apart.
GameState stateOf(const GameSetup& setup, const std::vector<std::string_view>& rows, std::array<int, 3> kinds) {
  // newGame() supplies all that is not set here, then the dealt tray and the empty board are
  // replaced. The game-over flag is not worked out again for the new board and tray; a test that
  // needs it sets it.
  GameState st = newGame(setup, 1);
  st.board = boardOf(setup, rows);
  // A negative kind gives a default slot, which counts as empty. The others take their slot number
  // as colour, so two pieces of one kind still differ.
  for (int s = 0; s < 3; ++s) st.tray[size_t(s)] = kinds[size_t(s)] < 0 ? TraySlot{} : TraySlot{kinds[size_t(s)], s};
  return st;
}

// Works out from the board and the tray whether play can go on, to be held against the over flag
// the game keeps. shapeIn() may give null, and such a slot is skipped.
bool anyPieceFits(const GameSetup& setup, const GameState& st) {
  for (int s = 0; s < 3; ++s)
    if (const Shape* shape = shapeIn(setup, st, s); shape && fitsAnywhere(st.board, *shape)) return true;
  return false;
}

// ---- Drops that clear lines ------------------------------------------------

struct LineCase {
  const char* label;
  int side;
  std::vector<std::string_view> before;
  int kind;  // dropped from slot 0
  Cell at;
  int lines;
  // One point per cell of the piece plus 5 * n * (n + 1) for n lines at once: 1 line gives 10, 2
  // give 30, 3 give 60, 4 give 100, 6 give 210 and 11 give 660.
  int points;
  std::vector<std::string> after;
  friend void PrintTo(const LineCase& c, std::ostream* os) { *os << c.label; }
};

class DropLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(DropLines, ClearEveryFullLineAndScoreThePieceAndTheLines) {
  const LineCase& c = GetParam();
  const GameSetup setup = game(c.side);
  // The two spare singles let the test drop again afterwards, and they keep the game going, since
  // a single fits on any board with an empty cell.
  GameState before = stateOf(setup, c.before, {c.kind, kSingle, kSingle});
  // A score that is not zero shows that the points are added rather than stored over the old ones.
  before.score = 100;
  // A line already full would be cleared and counted along with the new ones, and the expected
  // numbers would no longer belong to the drop.
  ASSERT_TRUE(findLines(before.board, setup.lines).empty()) << "no line may be full before the drop";

  const StepResult r = drop(setup, before, 0, c.at.row, c.at.col);
  ASSERT_TRUE(r.events.accepted);
  EXPECT_EQ(int(r.events.lines.size()), c.lines);
  EXPECT_EQ(r.state.score, 100 + c.points);
  EXPECT_EQ(r.events.piecePoints + r.events.linePoints, c.points);
  EXPECT_EQ(text(r.state.board), c.after);
  // A cell where two lines cross belongs to both and must be empty like the others.
  for (const Line& line : r.events.lines)
    for (Cell cell : line.cells) EXPECT_FALSE(r.state.board.isFilled(cell.row, cell.col));
  EXPECT_FALSE(r.state.over);

  // A cell a line has just emptied takes the next piece at once.
  ASSERT_FALSE(r.events.lines.empty());
  // The lines hold the cells as they were cleared, so the first of them is a known empty place.
  const Cell freed = r.events.lines.front().cells.front();
  // Slot 1 still holds its single, because in this setup the tray is dealt only once it is empty.
  const StepResult next = drop(setup, r.state, 1, freed.row, freed.col);
  EXPECT_TRUE(next.events.accepted);
  EXPECT_TRUE(next.state.board.isFilled(freed.row, freed.col));
}

// In the second case the single at (0, 7) completes row 0 and column 7 together, for 1 + 30
// points; the lone cell at (3, 3) lies on neither and stays. In the third the 3 x 3 block
// completes rows 0 to 2 and columns 0 to 2, six lines for 9 + 210. Most boards keep a cell off the
// lines, to show that nothing else is cleared. On the hexagon a line can run along a row or either
// diagonal family.
INSTANTIATE_TEST_SUITE_P(
    Boards, DropLines,
    ::testing::Values(
        LineCase{"8x8: one row",
                 8,
                 {"........", "........", "........", "........", "........", "........", "#.......", "#####..."},
                 kBarH3,
                 {7, 5},
                 1,
                 3 + 10,
                 {"........", "........", "........", "........", "........", "........", "#.......", "........"}},
        LineCase{"8x8: a row and a column crossing under a single cell",
                 8,
                 {"#######.", ".......#", ".......#", "...#...#", ".......#", ".......#", ".......#", ".......#"},
                 kSingle,
                 {0, 7},
                 2,
                 1 + 30,
                 {"........", "........", "........", "...#....", "........", "........", "........", "........"}},
        LineCase{"8x8: three rows and three columns",
                 8,
                 {"...#####", "...#####", "...#####", "###.....", "###.....", "###.....", "###.....", "###....#"},
                 kBig,
                 {0, 0},
                 6,
                 9 + 210,
                 {"........", "........", "........", "........", "........", "........", "........", ".......#"}},
        LineCase{"10x10: three rows",
                 10,
                 {"..........", "..........", "..........", "..........", "#########.", "#########.", "#########.",
                  "..........", "..........", ".........#"},
                 kBarV3,
                 {4, 9},
                 3,
                 3 + 60,
                 {"..........", "..........", "..........", "..........", "..........", "..........", "..........",
                  "..........", "..........", ".........#"}},
        LineCase{"10x10: a row and three columns",
                 10,
                 {"...#######", "###.......", "###.......", "###.......", "###.......", "###..#....", "###.......",
                  "###.......", "###.......", "###......."},
                 kBarH3,
                 {0, 0},
                 4,
                 3 + 100,
                 {"..........", "..........", "..........", "..........", "..........", ".....#....", "..........",
                  "..........", "..........", ".........."}},
        LineCase{"10x10: three rows and three columns",
                 10,
                 {"#......###", ".......###", ".......###", ".......###", ".......###", ".......###", ".......###",
                  "#######...", "#######...", "#######..."},
                 kBig,
                 {7, 7},
                 6,
                 9 + 210,
                 {"#.........", "..........", "..........", "..........", "..........", "..........", "..........",
                  "..........", "..........", ".........."}},
        LineCase{"hex: one row",
                 kHex,
                 {".....----", "......---", ".......--", "........-", ".........", "-........", "--.......",
                  "---#.....", "----...##"},
                 kBarH3,
                 {8, 4},
                 1,
                 3 + 10,
                 {".....----", "......---", ".......--", "........-", ".........", "-........", "--.......",
                  "---#.....", "----....."}},
        LineCase{"hex: a row and a line of each diagonal family through one cell",
                 kHex,
                 {"#...#----", ".#..##---", "..#.#..--", "...##...-", "####.####", "-...##...", "--..#.#..",
                  "---.#..#.", "----#...#"},
                 kSingle,
                 {4, 4},
                 3,
                 1 + 60,
                 {".....----", ".....#---", ".......--", "........-", ".........", "-........", "--.......",
                  "---......", "----....."}},
        LineCase{"hex: three rows, five of one family and three of the other",
                 kHex,
                 {"...##----", "...###---", "...####--", "######..-", "#######..", "-#######.", "--#.#####",
                  "---..####", "----#.###"},
                 kBig,
                 {0, 0},
                 11,
                 9 + 660,
                 {".....----", "......---", ".......--", "........-", ".........", "-........", "--.......",
                  "---......", "----#...."}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// The sum stops at the largest value instead of overflowing, which would be undefined for a signed
// int.
TEST(Score, StopsAtTheLargestInt) {
  EXPECT_EQ(addPoints(2147483645, 10), 2147483647);
  EXPECT_EQ(addPoints(kMaxScore, kMaxScore), kMaxScore);
  const GameSetup setup = game(8);
  // The bar fills columns 5 to 7 and completes row 0, worth 13 points where only 2 are left below
  // the limit.
  GameState st = stateOf(setup, {"#####..."}, {kBarH3, E, E});
  st.score = 2147483645;
  const StepResult r = drop(setup, st, 0, 0, 5);
  // Makes sure that a line was cleared, so that the limit was met through both kinds of points.
  ASSERT_EQ(r.events.lines.size(), 1u);
  EXPECT_EQ(r.state.score, kMaxScore);
}

// ---- Refused drops ---------------------------------------------------------

struct RefusedCase {
  const char* label;
  int side;
  bool over;
  std::array<int, 3> tray;
  int slot;
  Cell at;
  friend void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.label; }
};

class RefusedDrop : public ::testing::TestWithParam<RefusedCase> {};

// A refused drop must give back the state it was handed, with no trace of the attempt in the
// score, the undo step or the random numbers.
TEST_P(RefusedDrop, LeavesTheGameAsItWas) {
  const RefusedCase& c = GetParam();
  const GameSetup setup = game(c.side);
  // On the square board the cells (0, 0) and (0, 5) are filled, and the cases aim at them.
  GameState st = stateOf(setup, {"#....#..."}, c.tray);
  st.score = 7;
  st.over = c.over;
  // A previous game is put in place so that the test can see it survive; with a null pointer, a
  // drop that cleared it would go unnoticed.
  st.undo = std::make_shared<GameState>(newGame(setup, 5));
  const StepResult r = drop(setup, st, c.slot, c.at.row, c.at.col);
  EXPECT_FALSE(r.events.accepted);
  // sameGame() does not look at the undo step, as the Undo test below relies on, so that and the
  // random state are compared on their own.
  EXPECT_TRUE(r.state.sameGame(st));
  EXPECT_EQ(r.state.undo, st.undo) << "a refused drop is nothing to undo";
  EXPECT_EQ(r.state.rng, st.rng);
  EXPECT_TRUE(r.events.filled.empty());
}

// Slot s holds kind s, so the slot numbers in the cases also name the shape: 0 the single, 1 the
// bar across, 2 the bar down.
constexpr std::array<int, 3> kMixed{kSingle, kBarH3, kBarV3};

// The bar at (0, 3) covers columns 3 to 5 and meets the filled (0, 5). At (3, 6) it would need
// column 8, and the upright bar at (6, 2) would need row 8. Row 0 of the hexagon has columns 0 to
// 4, so (0, 5) is no cell at all and the bar at (0, 3) sticks out by one.
INSTANTIATE_TEST_SUITE_P(
    Moves, RefusedDrop,
    ::testing::Values(RefusedCase{"anchor on a filled cell", 8, false, kMixed, 0, {0, 0}},
                      RefusedCase{"a cell of the piece on a filled cell", 8, false, kMixed, 1, {0, 3}},
                      RefusedCase{"past the right edge", 8, false, kMixed, 1, {3, 6}},
                      RefusedCase{"past the bottom edge", 8, false, kMixed, 2, {6, 2}},
                      RefusedCase{"above the board", 8, false, kMixed, 0, {-1, 0}},
                      RefusedCase{"hex: a position without a cell", kHex, false, kMixed, 0, {0, 5}},
                      RefusedCase{"hex: a cell of the piece where there is none", kHex, false, kMixed, 1, {0, 3}},
                      RefusedCase{"an empty slot", 8, false, {E, kBarH3, kBarV3}, 0, {4, 4}},
                      RefusedCase{"slot past the tray", 8, false, kMixed, 3, {4, 4}},
                      RefusedCase{"slot before the tray", 8, false, kMixed, -1, {4, 4}},
                      RefusedCase{"the game is over", 8, true, kMixed, 0, {4, 4}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// ---- Refill ----------------------------------------------------------------

struct RefillCase {
  const char* label;
  Refill refill;
  // False stands for the guided game, in which the tray is neither closed up nor filled again.
  bool dealing;
  std::array<int, 3> tray;
  int slot;
  // For each slot after the drop, the slot its piece came from, or E if none moved there or stayed
  // there.
  std::array<int, 3> from;
  // For each slot after the drop, whether a new piece was dealt into it. A slot with neither a
  // source nor a deal is empty.
  std::array<bool, 3> dealt;
  friend void PrintTo(const RefillCase& c, std::ostream* os) { *os << c.label; }
};

class TrayRefill : public ::testing::TestWithParam<RefillCase> {};

TEST_P(TrayRefill, MovesAndDealsAsTheModeSays) {
  const RefillCase& c = GetParam();
  GameSetup setup = game(8, c.refill);
  setup.dealing = c.dealing;
  // On an empty 8 x 8 board each of the pieces fits at (0, 0) and none completes a line, so only
  // the tray matters here.
  const GameState before = stateOf(setup, {}, c.tray);
  const StepResult r = drop(setup, before, c.slot, 0, 0);
  ASSERT_TRUE(r.events.accepted);
  EXPECT_EQ(r.events.trayFrom, c.from);
  EXPECT_EQ(r.events.dealt, c.dealt);
  for (int s = 0; s < 3; ++s) {
    const TraySlot& now = r.state.tray[size_t(s)];
    // A piece that moved must be the same in kind and colour. The new piece is drawn at random, so
    // only its range is checked, and kUnused is left out of it because its weight is 0.
    if (c.from[size_t(s)] >= 0) {
      EXPECT_EQ(now, before.tray[size_t(c.from[size_t(s)])]) << "slot " << s;
    } else if (c.dealt[size_t(s)]) {
      EXPECT_TRUE(now.kind >= 0 && now.kind < kUnused) << "slot " << s;
    } else {
      EXPECT_TRUE(now.empty()) << "slot " << s;
    }
  }
  // An empty tray in the guided game does not end it, although there is no piece left that fits.
  EXPECT_FALSE(r.state.over);
}

// The three modes differ in when they deal. AllEmpty waits until the tray is empty and then deals
// three. AnyUse closes up and deals one while two pieces remain, but leaves a lone piece where it
// is. Always closes up and fills the tray whatever is left: using slot 0 of {single, empty, bar}
// moves the bar from slot 2 to slot 0 and deals two. With dealing off, each mode leaves the other
// pieces in their slots.
INSTANTIATE_TEST_SUITE_P(
    Modes, TrayRefill,
    ::testing::Values(
        RefillCase{"all empty: the others stay put", Refill::AllEmpty, true, kMixed, 0, {E, 1, 2}, {}},
        RefillCase{"all empty: the last piece used deals three",
                   Refill::AllEmpty,
                   true,
                   {E, E, kBarV3},
                   2,
                   {E, E, E},
                   {true, true, true}},
        RefillCase{"any use: the first used, the others close up, one comes",
                   Refill::AnyUse,
                   true,
                   kMixed,
                   0,
                   {1, 2, E},
                   {false, false, true}},
        RefillCase{"any use: the middle used", Refill::AnyUse, true, kMixed, 1, {0, 2, E}, {false, false, true}},
        RefillCase{"any use: the last used, one comes in its place",
                   Refill::AnyUse,
                   true,
                   kMixed,
                   2,
                   {0, 1, E},
                   {false, false, true}},
        RefillCase{
            "any use: one piece left stays where it is", Refill::AnyUse, true, {E, kBarH3, kBarV3}, 1, {E, E, 2}, {}},
        RefillCase{"any use: the last piece used deals three",
                   Refill::AnyUse,
                   true,
                   {E, E, kBarV3},
                   2,
                   {E, E, E},
                   {true, true, true}},
        RefillCase{"always: the middle used", Refill::Always, true, kMixed, 1, {0, 2, E}, {false, false, true}},
        RefillCase{"always: a lone piece closes up to the left, two come",
                   Refill::Always,
                   true,
                   {kSingle, E, kBarV3},
                   0,
                   {2, E, E},
                   {false, true, true}},
        RefillCase{"always: the last piece used deals three",
                   Refill::Always,
                   true,
                   {E, E, kBarV3},
                   2,
                   {E, E, E},
                   {true, true, true}},
        RefillCase{"guided, all empty: the last piece used deals nothing",
                   Refill::AllEmpty,
                   false,
                   {E, E, kBarV3},
                   2,
                   {E, E, E},
                   {}},
        RefillCase{"guided, any use: nothing closes up", Refill::AnyUse, false, kMixed, 0, {E, 1, 2}, {}},
        RefillCase{"guided, always: nothing closes up", Refill::Always, false, kMixed, 1, {0, E, 2}, {}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(Deal, AGuidedGameStartsWithAnEmptyTray) {
  GameSetup setup = game(8);
  // Has to be set before newGame(), which deals the first tray.
  setup.dealing = false;
  const GameState st = newGame(setup, 3);
  EXPECT_EQ(st.pieces(), 0);
  EXPECT_FALSE(st.over);
  EXPECT_EQ(st.board, setup.emptyBoard);
}

// Counts 4500 draws, 1500 trays of three, against the shares the weights ask for. The seed is
// fixed, so the outcome is the same on each run and the margin of 0.025 cannot fail by chance now
// and then.
TEST(Deal, KindsComeAsOftenAsTheirWeightsAndColoursEvenly) {
  const GameSetup setup = game(8);
  GameState st = newGame(setup, 2024);
  std::array<int, 5> kinds{};
  std::array<int, 6> colours{};
  int deals = 0;
  // The second chance deals a whole fresh tray, three draws a call.
  for (int i = 0; i < 1500; ++i) {
    // Each call takes the state the last one returned, so the draws form one long sequence instead
    // of repeating the first tray.
    st = secondChance(setup, st).state;
    for (const TraySlot& t : st.tray) {
      ASSERT_TRUE(t.kind >= 0 && t.kind < 5 && t.colour >= 0 && t.colour < 6);
      ++kinds[size_t(t.kind)];
      ++colours[size_t(t.colour)];
      ++deals;
    }
  }
  // The weights 4, 3, 2, 1 and 0 divided by their sum of 10.
  const std::array<double, 5> weights{0.4, 0.3, 0.2, 0.1, 0.0};
  for (int k = 0; k < 5; ++k) EXPECT_NEAR(double(kinds[size_t(k)]) / deals, weights[size_t(k)], 0.025) << "kind " << k;
  // The margin above would let a few draws through, so the kind without weight is checked for
  // exactly none.
  EXPECT_EQ(kinds[kUnused], 0) << "a kind of weight 0 is never dealt";
  for (int c = 0; c < 6; ++c) EXPECT_NEAR(double(colours[size_t(c)]) / deals, 1.0 / 6, 0.025) << "colour " << c;
}

// ---- Seeded play -----------------------------------------------------------

// Drops random fitting pieces at random places (both drawn from `seed`) until
// the game ends or `moves` were made; `check(before, step)` sees every drop.
GameState playRandomly(const GameSetup& setup, std::uint64_t seed, int moves,
                       const std::function<void(const GameState&, const StepResult&)>& check) {
  GameState st = newGame(setup, seed);
  // The moves are picked by a generator of their own, so choosing them takes nothing from the
  // game's random numbers. mt19937 is fixed by the standard, and with a plain remainder it gives
  // the same picks with each standard library.
  std::mt19937 pick(static_cast<std::uint32_t>(seed));
  for (int m = 0; m < moves && !st.over; ++m) {
    // Lists each slot and place where a piece may go. Drawing from this list means that the drop
    // should be accepted, and the callers check that it is.
    std::vector<std::pair<int, Cell>> options;
    for (int s = 0; s < 3; ++s)
      if (const Shape* shape = shapeIn(setup, st, s))
        for (Cell c : st.board.cells())
          if (canPlace(st.board, *shape, c.row, c.col)) options.push_back({s, c});
    // The loop runs only while the game is not over, so an empty list means that the flag is
    // wrong. Leaving here also avoids a remainder by zero below.
    if (options.empty()) {
      ADD_FAILURE() << "seed " << seed << ": nothing fits but the game goes on";
      break;
    }
    const auto [slot, at] = options[pick() % options.size()];
    StepResult r = drop(setup, st, slot, at.row, at.col);
    // The check comes before the state is moved on, since it needs both the game before the drop
    // and the whole result.
    check(st, r);
    st = std::move(r.state);
  }
  return st;
}

struct PlayCase {
  const char* label;
  int side;
  Refill refill;
  bool boom;
  friend void PrintTo(const PlayCase& c, std::ostream* os) { *os << c.label; }
};

class SeededPlay : public ::testing::TestWithParam<PlayCase> {};

// Plays ten seeded games per setup and checks each drop against rules worked out anew from the
// states before and after it. Nothing is compared with recorded games, so other random draws would
// not make it fail.
TEST_P(SeededPlay, EveryDropKeepsTheRules) {
  const PlayCase& c = GetParam();
  const GameSetup setup = game(c.side, c.refill, c.boom);
  int bangs = 0, clears = 0;
  for (std::uint64_t seed = 1; seed <= 10; ++seed) {
    // A failed ASSERT inside this lambda leaves only the lambda; the play goes on with the next
    // drop.
    playRandomly(setup, seed, 60, [&](const GameState& before, const StepResult& r) {
      SCOPED_TRACE("seed " + std::to_string(seed));
      ASSERT_TRUE(r.events.accepted);
      const GameState& st = r.state;
      const MoveEvents& ev = r.events;
      const int n = int(ev.lines.size());
      clears += n > 0;
      // The kind is read from the tray before the drop, because afterwards the slot may be empty
      // or hold another piece.
      EXPECT_EQ(ev.piecePoints, int(setup.catalogue[size_t(before.tray[size_t(ev.slot)].kind)].cells.size()));
      EXPECT_EQ(ev.linePoints, 5 * n * (n + 1));
      EXPECT_EQ(st.score, before.score + ev.piecePoints + ev.linePoints);

      // A set counts a cell once even if several lines cross in it, as the board loses it only
      // once.
      std::set<std::pair<int, int>> lineCells;
      for (const Line& line : ev.lines)
        for (Cell cell : line.cells) lineCells.insert({cell.row, cell.col});
      // The balance of the board: filled cells before, plus those of the piece, less those of the
      // cleared lines, less those a bang blew away.
      EXPECT_EQ(st.board.filledCount(),
                before.board.filledCount() + int(ev.filled.size()) - int(lineCells.size()) - int(ev.emptied.size()));
      EXPECT_TRUE(findLines(st.board, setup.lines).empty()) << "a full line is left on the board";

      // A bomb must sit on a filled cell with a count of at least 1, because one that reaches 0
      // goes off within the same drop.
      for (const Bomb& b : st.bombs) {
        EXPECT_TRUE(st.board.isFilled(b.cell.row, b.cell.col));
        EXPECT_TRUE(b.counter >= 1 && b.counter <= GameSetup::kBombCounter);
      }
      // The candidates for the next bomb. Each must still be filled, so cleared cells have to be
      // taken off the list, and a cell listed twice would be drawn too often.
      std::set<std::pair<int, int>> candidates;
      for (Cell cell : st.bombCells) {
        EXPECT_TRUE(st.board.isFilled(cell.row, cell.col));
        EXPECT_TRUE(candidates.insert({cell.row, cell.col}).second) << "a bomb cell listed twice";
      }

      // A bang ends the game even if a piece still fits, so it is kept apart from the ordinary
      // end, where nothing fits.
      if (!ev.exploded.empty()) {
        ++bangs;
        EXPECT_TRUE(st.over);
        EXPECT_TRUE(st.bombs.empty());
      } else {
        EXPECT_EQ(st.over, st.pieces() > 0 && !anyPieceFits(setup, st));
      }
      if (!st.over) {
        // With AllEmpty the tray shrinks by one and goes from its last piece back to three. In the
        // other two modes it starts full and is topped up after each drop, so it holds three each
        // time.
        const int expected = c.refill != Refill::AllEmpty || before.pieces() == 1 ? 3 : before.pieces() - 1;
        EXPECT_EQ(st.pieces(), expected);
        EXPECT_TRUE(undo(setup, st).state.sameGame(before)) << "undo gives back the game before the drop";
      }
    });
  }
  // Without these totals the test could pass on games in which no line was cleared and no bomb
  // went off.
  EXPECT_GT(clears, 0) << "the play should clear lines";
  if (c.boom) {
    EXPECT_GT(bangs, 0) << "the play should meet a bang";
  }
}

INSTANTIATE_TEST_SUITE_P(Setups, SeededPlay,
                         ::testing::Values(PlayCase{"8x8 boom", 8, Refill::Always, true},
                                           PlayCase{"10x10 any use", 10, Refill::AnyUse, false},
                                           PlayCase{"hex all empty", kHex, Refill::AllEmpty, false}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(Deal, TheSameSeedPlaysTheSameGame) {
  const GameSetup setup = game(8, Refill::Always, true);
  // Plays 40 drops at most and returns the tray after each together with the last state. The setup
  // has bombs, so their random places are covered by the comparison of the end states too.
  auto trays = [&](std::uint64_t seed) {
    std::vector<std::array<TraySlot, 3>> seen;
    const GameState last =
        playRandomly(setup, seed, 40, [&](const GameState&, const StepResult& r) { seen.push_back(r.state.tray); });
    return std::make_pair(seen, last);
  };
  const auto [first, firstEnd] = trays(77);
  const auto [again, againEnd] = trays(77);
  EXPECT_EQ(first, again);
  EXPECT_TRUE(firstEnd.sameGame(againEnd));
  // An equal random state means that the same number of draws was made, and later deals would
  // agree as well.
  EXPECT_EQ(firstEnd.rng, againEnd.rng);
  EXPECT_NE(trays(78).first, first) << "another seed, another game";
}

// ---- Game over -------------------------------------------------------------

struct OverCase {
  const char* label;
  std::vector<std::string_view> rows;
  std::array<int, 3> tray;
  Cell at;  // slot 0 drops here
  bool over;
  // Whether the piece in each slot still fits after the drop. The slot just used is empty and
  // gives false.
  std::array<bool, 3> fits;
  friend void PrintTo(const OverCase& c, std::ostream* os) { *os << c.label; }
};

class GameOver : public ::testing::TestWithParam<OverCase> {};

// over and the event gameOver must agree, and the fits are judged on the board after the lines are
// cleared.
TEST_P(GameOver, WhenNoPieceLeftFits) {
  const OverCase& c = GetParam();
  const GameSetup setup = game(8);
  const StepResult r = drop(setup, stateOf(setup, c.rows, c.tray), 0, c.at.row, c.at.col);
  ASSERT_TRUE(r.events.accepted);
  EXPECT_EQ(r.state.over, c.over);
  EXPECT_EQ(r.events.gameOver, c.over);
  EXPECT_EQ(r.events.fits, c.fits);
}

// Every empty cell stands alone: only a single fits.
const std::vector<std::string_view> kChequer{"#.#.#.#.", ".#.#.#.#", "#.#.#.#.", ".#.#.#.#",
                                             "#.#.#.#.", ".#.#.#.#", "#.#.#.#.", ".#.#.#.#"};

// The tray is not dealt again while pieces remain, so the two slots left decide. On the chequered
// board the single goes to (0, 1) and leaves holes of one cell, too small for either bar but
// enough for another single. In the last case the single at (7, 7) completes row 7; once that is
// cleared the bar has a whole empty row, so the game must not have ended before the clearing.
INSTANTIATE_TEST_SUITE_P(
    Trays, GameOver,
    ::testing::Values(
        OverCase{"only bars left on a board of lone holes", kChequer, kMixed, {0, 1}, true, {}},
        OverCase{"a single left still fits", kChequer, {kSingle, kSingle, kBarH3}, {0, 1}, false, {false, true, false}},
        OverCase{"the row the drop clears makes room for a bar",
                 {"#.#.#.#.", ".#.#.#.#", "#.#.#.#.", ".#.#.#.#", "#.#.#.#.", ".#.#.#.#", "#.#.#.#.", "#######."},
                 {kSingle, kBarH3, E},
                 {7, 7},
                 false,
                 {false, true, false}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// ---- Boom ------------------------------------------------------------------

struct BoomCase {
  const char* label;
  std::vector<Bomb> bombs;
  Cell at;  // a single dropped here
  // This and the next two are in the form of bombsText() and cellsText(): the bombs still on the
  // board, the cells of those taken by a line, and those that went off with their last counts.
  std::string bombsAfter;
  std::string removed;
  std::string exploded;
  bool over;
  friend void PrintTo(const BoomCase& c, std::ostream* os) { *os << c.label; }
};

class BoomDrop : public ::testing::TestWithParam<BoomCase> {};

// One drop on a fixed board with chosen bombs, to fix the order inside a step: lines take their
// bombs first, then the rest count down, then a bomb at 0 sets off all that are left.
TEST_P(BoomDrop, CountsDownClearsAndBangs) {
  const BoomCase& c = GetParam();
  const GameSetup setup = game(8, Refill::Always, true);
  // The filled cells are (3, 3), (5, 5) and row 7 up to column 6, so a single at (7, 7) completes
  // that row, while one at (0, 0) completes nothing.
  GameState st = stateOf(
      setup, {"........", "........", "........", "...#....", "........", ".....#..", "........", "#######."}, kMixed);
  st.bombs = c.bombs;
  const StepResult r = drop(setup, st, 0, c.at.row, c.at.col);
  ASSERT_TRUE(r.events.accepted);
  EXPECT_TRUE(r.events.bombsCounted);
  EXPECT_EQ(bombsText(r.state.bombs), c.bombsAfter);
  EXPECT_EQ(cellsText(r.events.bombsRemoved), c.removed);
  EXPECT_EQ(bombsText(r.events.exploded), c.exploded);
  EXPECT_EQ(r.state.over, c.over);
  EXPECT_EQ(r.events.gameOver, c.over);
  for (const Bomb& b : r.events.exploded) {
    EXPECT_FALSE(r.state.board.isFilled(b.cell.row, b.cell.col)) << "a bomb flies off with its cell";
    // The emptied list pairs each cell with the gem it held, here 1 as set by boardOf(), so the
    // gem is still known after the cell is empty.
    EXPECT_TRUE(std::any_of(r.events.emptied.begin(), r.events.emptied.end(),
                            [&](const auto& e) { return e.first == b.cell && e.second == 1; }));
  }
  for (const Bomb& b : r.state.bombs) EXPECT_TRUE(r.state.board.isFilled(b.cell.row, b.cell.col));
}

// The third case fixes the order: the bomb at (7, 0) has one count left, but its row is completed
// by the same drop, so it is removed and the game goes on. In the fourth, two bombs reach 0 and
// the one at (3, 3) goes with them, reported with 5 because it had been counted down from 6 first.
INSTANTIATE_TEST_SUITE_P(
    Bombs, BoomDrop,
    ::testing::Values(
        BoomCase{"every bomb counts down once", {{{7, 0}, 9}, {{5, 5}, 3}}, {0, 0}, "7,0:8 5,5:2", "", "", false},
        BoomCase{"a bomb goes with its line, the others count down",
                 {{{7, 0}, 5}, {{5, 5}, 4}},
                 {7, 7},
                 "5,5:3",
                 "7,0",
                 "",
                 false},
        BoomCase{
            "a line takes a bomb whose count runs out in the same drop", {{{7, 0}, 1}}, {7, 7}, "", "7,0", "", false},
        BoomCase{"counts running out bang every bomb",
                 {{{7, 0}, 1}, {{5, 5}, 1}, {{3, 3}, 6}},
                 {0, 0},
                 "",
                 "",
                 "7,0:0 5,5:0 3,3:5",
                 true},
        BoomCase{"a line takes one bomb, then another bangs",
                 {{{7, 0}, 4}, {{5, 5}, 1}, {{3, 3}, 6}},
                 {7, 7},
                 "",
                 "7,0",
                 "5,5:0 3,3:5",
                 true}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// Drops singles on five fixed places for each of 40 seeds and looks at where the bomb lands. The
// fifth drop clears row 0, and the bomb has to be chosen after that clearing.
TEST(Boom, EveryFifthDropLaysABombOnACellADropFilledSinceTheLastClear) {
  const GameSetup setup = game(8, Refill::Always, true);
  // The fifth drop completes row 0, taking the first drop's cell with it; the
  // row's other cells were never dropped.
  const std::vector<Cell> drops{{0, 3}, {3, 3}, {5, 5}, {6, 1}, {0, 7}};
  // The cells (0, 3) and (0, 7) were dropped too but went with row 0, so three of the five remain.
  const std::vector<Cell> allowed{{3, 3}, {5, 5}, {6, 1}};
  std::set<std::pair<int, int>> landed;
  for (std::uint64_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    GameState st = newGame(setup, seed);
    // Row 0 lacks columns 3 and 7, the places of the first and the last drop. Its other cells were
    // placed by hand, so no bomb may use them.
    st.board = boardOf(setup, {"###.###."});
    StepResult r;
    for (size_t i = 0; i < drops.size(); ++i) {
      // The tray is set again each time, as the Always mode closes it up and deals a random piece
      // after a drop.
      st.tray = {TraySlot{kSingle, 0}, TraySlot{kSingle, 1}, TraySlot{kSingle, 2}};
      r = drop(setup, st, 0, drops[i].row, drops[i].col);
      ASSERT_TRUE(r.events.accepted);
      if (i + 1 < drops.size()) {
        EXPECT_FALSE(r.events.bombPlaced);
        // The count of drops since the last bomb goes 1, 2, 3, 4; the fifth lays the bomb and sets
        // it back to 0.
        EXPECT_EQ(r.state.placements, int(i) + 1);
      }
      st = r.state;
    }
    ASSERT_EQ(r.events.lines.size(), 1u);
    ASSERT_TRUE(r.events.bombPlaced);
    ASSERT_EQ(st.bombs.size(), 1u);
    const Bomb bomb = st.bombs.front();
    EXPECT_EQ(bomb, *r.events.bombPlaced);
    // A new bomb starts at 9 and is not counted down by the drop that lays it.
    EXPECT_EQ(bomb.counter, 9);
    EXPECT_EQ(st.placements, 0);
    EXPECT_TRUE(std::find(allowed.begin(), allowed.end(), bomb.cell) != allowed.end())
        << "bomb on " << cellsText({bomb.cell});
    landed.insert({bomb.cell.row, bomb.cell.col});

    // The next drop counts it down; a booster does not.
    st.tray[0] = {kSingle, 0};
    // Row 7 holds nothing else, so this drop completes no line and the bomb can only lose one
    // count.
    st = drop(setup, st, 0, 7, 7).state;
    ASSERT_EQ(st.bombs.size(), 1u);
    EXPECT_EQ(st.bombs.front().counter, 8);
    // Empties row 4, where none of the possible bomb cells lies; the bomb remains and keeps its 8.
    st = useBooster(setup, st, CellBooster::Row, 4, 0).state;
    EXPECT_EQ(st.bombs.front().counter, 8);
  }
  // Shows that the place is really drawn: a rule that always took the first or the last candidate
  // would also pass the checks in the loop.
  EXPECT_EQ(landed.size(), allowed.size()) << "every allowed cell gets a bomb for some seed";
}

// A new bomb never lands on a cell that has one, whatever the draws give:
// with every earlier cell taken it goes on the cell just dropped.
TEST(Boom, ANewBombNeverSharesACell) {
  // Sets up the moment before a bomb is laid, with one, two or all three of the earlier candidates
  // already taken, and tries 60 seeds for each.
  const GameSetup setup = game(8, Refill::Always, true);
  struct Case {
    const char* what;
    std::vector<Cell> bombed;  // of the earlier allowed cells (3,3), (5,5), (6,1)
  };
  for (const Case& c : {Case{"one taken", {{3, 3}}}, Case{"two taken", {{3, 3}, {5, 5}}},
                        Case{"all taken", {{3, 3}, {5, 5}, {6, 1}}}}) {
    std::set<std::pair<int, int>> landed;
    for (std::uint64_t seed = 1; seed <= 60; ++seed) {
      SCOPED_TRACE(std::string(c.what) + ", seed " + std::to_string(seed));
      GameState st = newGame(setup, seed);
      st.board = boardOf(setup, {"", "", "", "...#", "", ".....#", ".#"});
      // These are the three filled cells of the board above, in keeping with the rule that a
      // candidate is a filled cell.
      st.bombCells = {{3, 3}, {5, 5}, {6, 1}};
      for (Cell b : c.bombed) st.bombs.push_back({b, 7});
      // One short of the interval, so the next drop is the one that lays a bomb.
      st.placements = GameSetup::kBombEvery - 1;
      st.tray = {TraySlot{kSingle, 0}, TraySlot{kSingle, 1}, TraySlot{kSingle, 2}};
      // The cell (7, 7) joins the candidates with this drop, which leaves at least one free cell
      // when the other three are taken. The bombs already there start at 7 and do not go off.
      const StepResult r = drop(setup, st, 0, 7, 7);
      ASSERT_TRUE(r.events.accepted);
      ASSERT_TRUE(r.events.bombPlaced);
      const Cell at = r.events.bombPlaced->cell;
      EXPECT_TRUE(std::find(c.bombed.begin(), c.bombed.end(), at) == c.bombed.end()) << cellsText({at});
      landed.insert({at.row, at.col});
      std::set<std::pair<int, int>> cells;
      for (const Bomb& b : r.state.bombs)
        EXPECT_TRUE(cells.insert({b.cell.row, b.cell.col}).second) << cellsText({b.cell});
      EXPECT_EQ(r.state.bombs.size(), c.bombed.size() + 1);
    }
    // Four candidates less the taken ones: 3, 2 and 1 places must each turn up.
    EXPECT_EQ(landed.size(), 4 - c.bombed.size()) << "every free cell is drawn for some seed";
  }
}

// Calls the bang directly, without a drop. The bombs are therefore not counted down first and are
// reported with 4 and 7.
TEST(Boom, ABangEmptiesEveryBombsCellAndEndsTheGame) {
  const GameSetup setup = game(8, Refill::Always, true);
  GameState st = stateOf(setup, {"##......"}, kMixed);
  EXPECT_FALSE(bang(setup, st).events.accepted) << "no bomb, no bang";
  st.bombs = {{{0, 0}, 4}, {{0, 1}, 7}};
  const StepResult r = bang(setup, st);
  ASSERT_TRUE(r.events.accepted);
  EXPECT_EQ(bombsText(r.events.exploded), "0,0:4 0,1:7");
  EXPECT_EQ(r.state.board.filledCount(), 0);
  EXPECT_TRUE(r.state.bombs.empty());
  EXPECT_TRUE(r.state.over);
  // Drops, boosters and collapses can be undone, but a bang leaves nothing to go back to.
  EXPECT_FALSE(undo(setup, r.state).events.accepted) << "a bang is not taken back";
}

// ---- Boosters --------------------------------------------------------------

struct BoosterCase {
  const char* label;
  int side;
  std::vector<std::string_view> rows;
  std::vector<Bomb> bombs;
  CellBooster kind;
  Cell at;
  bool accepted;
  // This picture and the two texts below it are used when the booster is accepted; a refusal must
  // leave the whole game alone.
  std::vector<std::string> after;  // when accepted
  std::string bombsAfter;
  std::string removed;
  friend void PrintTo(const BoosterCase& c, std::ostream* os) { *os << c.label; }
};

class Booster : public ::testing::TestWithParam<BoosterCase> {};

// A booster takes cells and the bombs on them, and nothing else: no points, no count towards the
// next bomb, no countdown. The score of 12 and the 3 placements are there to show that.
TEST_P(Booster, EmptiesItsCells) {
  const BoosterCase& c = GetParam();
  const GameSetup setup = game(c.side, Refill::Always, true);
  GameState st = stateOf(setup, c.rows, kMixed);
  st.bombs = c.bombs;
  st.score = 12;
  st.placements = 3;
  const StepResult r = useBooster(setup, st, c.kind, c.at.row, c.at.col);
  EXPECT_EQ(r.events.accepted, c.accepted);
  if (!c.accepted) {
    EXPECT_TRUE(r.state.sameGame(st));
    // The refused booster must keep the same undo step, or a wrong tap would cost the player the
    // chance to take back the last move.
    EXPECT_EQ(r.state.undo, st.undo);
    return;
  }
  EXPECT_EQ(text(r.state.board), c.after);
  EXPECT_EQ(bombsText(r.state.bombs), c.bombsAfter) << "the other bombs keep their counts";
  EXPECT_EQ(cellsText(r.events.bombsRemoved), c.removed);
  // Only cells that were filled are reported, so the list must be as long as the number of cells
  // the board has lost.
  EXPECT_EQ(int(r.events.emptied.size()), st.board.filledCount() - r.state.board.filledCount());
  for (const auto& [cell, gem] : r.events.emptied) {
    EXPECT_TRUE(st.board.isFilled(cell.row, cell.col));
    EXPECT_EQ(gem, 1);
  }
  EXPECT_EQ(r.state.score, 12) << "boosters give no points";
  EXPECT_EQ(r.state.placements, 3) << "a booster is no dropped piece";
  EXPECT_TRUE(r.state.canUndo());
}

// Column 2 and row 3 cross at the filled cell (3, 2), and each carries one bomb, so a row booster
// and a column booster must each take a different one.
const std::vector<std::string_view> kBoosterBoard{"........", "..#.....", "..#.....", "#.#..###",
                                                  "........", "..#.....", "........", "........"};
const std::vector<Bomb> kBoosterBombs{{{3, 5}, 4}, {{1, 2}, 6}};

// The row and column boosters need only a cell of the board as target, so one on an empty cell, or
// on a row with nothing in it, is still accepted and can be undone; the bomb booster needs a
// filled one. Row 8 lies off the board and is refused. On the hexagon column 0 exists in rows 0 to
// 4, and its three filled cells, in rows 0, 1 and 4, go while the others stay.
INSTANTIATE_TEST_SUITE_P(
    Kinds, Booster,
    ::testing::Values(
        BoosterCase{"bomb: one filled cell",
                    8,
                    kBoosterBoard,
                    kBoosterBombs,
                    CellBooster::Bomb,
                    {3, 0},
                    true,
                    {"........", "..#.....", "..#.....", "..#..###", "........", "..#.....", "........", "........"},
                    "3,5:4 1,2:6",
                    ""},
        BoosterCase{"bomb: the cell and its bomb",
                    8,
                    kBoosterBoard,
                    kBoosterBombs,
                    CellBooster::Bomb,
                    {3, 5},
                    true,
                    {"........", "..#.....", "..#.....", "#.#...##", "........", "..#.....", "........", "........"},
                    "1,2:6",
                    "3,5"},
        BoosterCase{"bomb: an empty cell is refused",
                    8,
                    kBoosterBoard,
                    kBoosterBombs,
                    CellBooster::Bomb,
                    {4, 4},
                    false,
                    {},
                    "",
                    ""},
        BoosterCase{"row: no cell there is refused",
                    8,
                    kBoosterBoard,
                    kBoosterBombs,
                    CellBooster::Row,
                    {8, 0},
                    false,
                    {},
                    "",
                    ""},
        BoosterCase{"row: the whole row and the bombs on it, from an empty cell",
                    8,
                    kBoosterBoard,
                    kBoosterBombs,
                    CellBooster::Row,
                    {3, 1},
                    true,
                    {"........", "..#.....", "..#.....", "........", "........", "..#.....", "........", "........"},
                    "1,2:6",
                    "3,5"},
        BoosterCase{"column: the whole column and the bombs on it",
                    8,
                    kBoosterBoard,
                    kBoosterBombs,
                    CellBooster::Column,
                    {0, 2},
                    true,
                    {"........", "........", "........", "#....###", "........", "........", "........", "........"},
                    "3,5:4",
                    "1,2"},
        BoosterCase{"row: an empty row is still a move",
                    8,
                    kBoosterBoard,
                    kBoosterBombs,
                    CellBooster::Row,
                    {6, 3},
                    true,
                    {"........", "..#.....", "..#.....", "#.#..###", "........", "..#.....", "........", "........"},
                    "3,5:4 1,2:6",
                    ""},
        BoosterCase{"hex column: only the cells it has",
                    kHex,
                    {"#...#----", "#.....---", ".......--", "........-", "#.......#"},
                    {},
                    CellBooster::Column,
                    {2, 0},
                    true,
                    {"....#----", "......---", ".......--", "........-", "........#", "-........", "--.......",
                     "---......", "----....."},
                    "",
                    ""}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// The kinds are tried at (3, 0), a filled cell that each of them could use, so that the ended game
// is the sole ground for refusing.
TEST(BoosterRefused, OnAGameThatIsOver) {
  const GameSetup setup = game(8);
  GameState st = stateOf(setup, kBoosterBoard, kMixed);
  st.over = true;
  for (CellBooster kind : {CellBooster::Bomb, CellBooster::Row, CellBooster::Column}) {
    const StepResult r = useBooster(setup, st, kind, 3, 0);
    EXPECT_FALSE(r.events.accepted);
    EXPECT_TRUE(r.state.sameGame(st));
  }
}

// ---- Collapse --------------------------------------------------------------

TEST(GameCollapse, ColumnsFallThenTheFullRowsClearAndScore) {
  // Column 3 holds three filled cells and each other column two. After the fall rows 6 and 7 are
  // full and one cell is left in row 5 of column 3; the two lines are cleared for 5 * 2 * 3 = 30
  // points.
  const GameSetup setup = game(8);
  GameState st = stateOf(
      setup, {"#...#...", ".#...#..", "..#...#.", "...#...#", "#..#.#..", ".#.....#", "..#.#.#.", "...#...."}, kMixed);
  st.score = 50;
  // Set to full so that the reset to 0 after the collapse can be seen.
  st.timeFill = 1;
  const StepResult r = collapse(setup, st);
  ASSERT_TRUE(r.events.accepted);
  ASSERT_TRUE(r.events.collapsedFrom);
  // The event carries the board as it was before the columns fell; the state returned shows it
  // only after the lines are gone.
  EXPECT_EQ(*r.events.collapsedFrom, st.board);
  EXPECT_EQ(r.events.lines.size(), 2u);
  EXPECT_EQ(r.state.score, 50 + 30) << "the lines score, nothing else";
  EXPECT_EQ(text(r.state.board), (std::vector<std::string>{"........", "........", "........", "........", "........",
                                                           "...#....", "........", "........"}));
  EXPECT_EQ(r.state.timeFill, 0.0f);
  EXPECT_FALSE(r.state.over);
}

// A collapse is for the square board and a running game. In both refusals the state comes back
// unchanged.
TEST(GameCollapse, RefusedOnTheHexBoardAndOnAnEndedGame) {
  const GameSetup hex = game(kHex);
  const GameState onHex = stateOf(hex, {"#...."}, kMixed);
  EXPECT_FALSE(collapse(hex, onHex).events.accepted);
  EXPECT_TRUE(collapse(hex, onHex).state.sameGame(onHex));

  const GameSetup square = game(8);
  GameState over = stateOf(square, {"#......."}, kMixed);
  over.over = true;
  EXPECT_FALSE(collapse(square, over).events.accepted);
  EXPECT_EQ(collapse(square, over).state.board, over.board);
}

// ---- Second chance ---------------------------------------------------------

struct SecondChanceCase {
  int side;
  int filled;
  // Either 0 or 10. On the 10 x 10 board 79 filled cells lose none and 80 lose ten, while 56 of 64
  // on the 8 x 8 board, a larger share, lose none.
  int emptied;
  friend void PrintTo(const SecondChanceCase& c, std::ostream* os) {
    *os << c.side << "x" << c.side << " with " << c.filled << " filled";
  }
};

class SecondChance : public ::testing::TestWithParam<SecondChanceCase> {};

// Starts from an ended game with bombs, points and an old undo step, so that each thing the second
// chance resets or keeps has a value to be told by.
TEST_P(SecondChance, StartsTheCountAgainClearsANearlyFullBoardAndDealsAFreshTray) {
  const SecondChanceCase& c = GetParam();
  const GameSetup setup = game(c.side, Refill::Always, true);
  GameState st = newGame(setup, 11);
  // Every cell off the diagonal, so no line is full, less the first few.
  int extra = c.side * c.side - c.side - c.filled;
  // The diagonal leaves one gap in each row and column. With 79 of 100 cells wanted, extra is 100
  // - 10 - 79 = 11, so the first eleven cells off the diagonal are skipped. The count goes down
  // only for such cells, because && does not reach it for the others.
  for (Cell cell : st.board.cells())
    if (cell.row != cell.col && extra-- <= 0) st.board.setGem(cell.row, cell.col, 2);
  ASSERT_EQ(st.board.filledCount(), c.filled);
  // Each filled cell becomes a candidate for a bomb, so whichever ten are emptied, a list that was
  // not cleaned up would show.
  for (Cell cell : st.board.cells())
    if (st.board.isFilled(cell.row, cell.col)) st.bombCells.push_back(cell);
  st.bombs = {{{c.side - 1, 0}, 2}, {{c.side - 1, 1}, 3}};
  st.placements = 3;
  st.score = 900;
  st.tray = {TraySlot{kBig, 0}, TraySlot{}, TraySlot{}};
  st.over = true;
  st.undo = std::make_shared<GameState>(newGame(setup, 12));

  const StepResult r = secondChance(setup, st);
  ASSERT_TRUE(r.events.accepted);
  // The fresh tray is random and might not fit either, so the flag is compared with a new look at
  // the board instead of with false.
  EXPECT_EQ(r.state.over, !anyPieceFits(setup, r.state)) << "the game goes on while a fresh piece fits";
  EXPECT_EQ(r.state.placements, 0);
  EXPECT_TRUE(r.state.bombs.empty());
  // The bombs are taken off in all cases, even when no cell is emptied; their cells then stay
  // filled and turn into plain ones.
  EXPECT_EQ(cellsText(r.events.bombsRemoved), cellsText({{c.side - 1, 0}, {c.side - 1, 1}}));
  EXPECT_EQ(r.state.score, 900);

  EXPECT_EQ(int(r.events.emptied.size()), c.emptied);
  EXPECT_EQ(r.state.board.filledCount(), c.filled - c.emptied);
  std::set<std::pair<int, int>> emptied;
  for (const auto& [cell, gem] : r.events.emptied) {
    EXPECT_TRUE(st.board.isFilled(cell.row, cell.col));
    EXPECT_FALSE(r.state.board.isFilled(cell.row, cell.col));
    EXPECT_EQ(gem, 2);
    emptied.insert({cell.row, cell.col});
  }
  // The set drops repeats, so an equal size shows that no cell was picked twice.
  EXPECT_EQ(int(emptied.size()), c.emptied) << "ten different cells";
  for (Cell cell : r.state.bombCells) EXPECT_TRUE(r.state.board.isFilled(cell.row, cell.col));

  EXPECT_EQ(r.events.dealt, (std::array<bool, 3>{true, true, true}));
  EXPECT_EQ(r.state.pieces(), 3);
  // The old undo step was set above and must be gone, or the player could go back to the ended
  // game.
  EXPECT_FALSE(r.state.canUndo());
  EXPECT_FALSE(undo(setup, r.state).events.accepted) << "nothing to take back after a second chance";
}

INSTANTIATE_TEST_SUITE_P(Boards, SecondChance,
                         ::testing::Values(SecondChanceCase{10, 79, 0}, SecondChanceCase{10, 80, 10},
                                           SecondChanceCase{10, 85, 10}, SecondChanceCase{8, 56, 0}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

// ---- Undo ------------------------------------------------------------------

struct UndoCase {
  const char* label;
  bool boom;
  std::vector<std::string_view> rows;
  std::array<int, 3> tray;
  std::vector<Bomb> bombs;
  // The move under test, given the setup and the state before it. One test body can so cover
  // drops, boosters and a collapse.
  std::function<StepResult(const GameSetup&, const GameState&)> move;
  friend void PrintTo(const UndoCase& c, std::ostream* os) { *os << c.label; }
};

class Undo : public ::testing::TestWithParam<UndoCase> {};

// Makes a move, takes it back and tries to take back another. The state carries one earlier game
// at most, so the second undo must be refused.
TEST_P(Undo, GivesBackTheGameBeforeTheMoveOnce) {
  const UndoCase& c = GetParam();
  const GameSetup setup = game(8, c.boom ? Refill::Always : Refill::AllEmpty, c.boom);
  GameState before = stateOf(setup, c.rows, c.tray);
  before.bombs = c.bombs;
  for (const Bomb& b : c.bombs) before.bombCells.push_back(b.cell);
  // Four drops already counted, so the next one in a game with bombs also lays a bomb; undo then
  // has to put back the count as well as the bombs.
  before.placements = c.boom ? 4 : 0;
  before.score = 40;
  // An older step is present before the move. The move must replace it, since undo would otherwise
  // bring back that game, and it must not come to light again after the undo.
  before.undo = std::make_shared<GameState>(newGame(setup, 9));

  const StepResult moved = c.move(setup, before);
  ASSERT_TRUE(moved.events.accepted);
  // A move that changed nothing would make the comparison after the undo worthless.
  ASSERT_FALSE(moved.state.sameGame(before));
  ASSERT_TRUE(moved.state.canUndo());

  const StepResult back = undo(setup, moved.state);
  ASSERT_TRUE(back.events.accepted);
  EXPECT_TRUE(back.state.sameGame(before));
  EXPECT_EQ(text(back.state.board), text(before.board));
  EXPECT_EQ(bombsText(back.state.bombs), bombsText(before.bombs));
  EXPECT_FALSE(back.state.canUndo());
  // The random state goes on from after the move, so undoing and dropping again does not bring the
  // same pieces a second time.
  EXPECT_EQ(back.state.rng, moved.state.rng) << "taking a move back does not rewind the deals";

  const StepResult twice = undo(setup, back.state);
  EXPECT_FALSE(twice.events.accepted);
  EXPECT_TRUE(twice.state.sameGame(back.state));
}

// The first case uses the last piece of the tray, so undo must bring back the cleared row, the
// score and the old tray in place of the three new pieces. In the collapse case the cell at (0, 0)
// falls to row 7, fills its one gap and clears the row.
INSTANTIATE_TEST_SUITE_P(
    Moves, Undo,
    ::testing::Values(
        UndoCase{"a drop that clears a row and deals a new tray",
                 false,
                 {"#######."},
                 {E, E, kSingle},
                 {},
                 [](const GameSetup& s, const GameState& g) { return drop(s, g, 2, 0, 7); }},
        UndoCase{"a boom drop that lays a bomb and counts another down",
                 true,
                 {"##......"},
                 kMixed,
                 {{{0, 0}, 3}},
                 [](const GameSetup& s, const GameState& g) { return drop(s, g, 0, 4, 4); }},
        UndoCase{"a row booster that takes a bomb",
                 true,
                 {"##......", "#......."},
                 kMixed,
                 {{{0, 1}, 3}},
                 [](const GameSetup& s, const GameState& g) { return useBooster(s, g, CellBooster::Row, 0, 5); }},
        UndoCase{"a bomb booster",
                 true,
                 {"##......"},
                 kMixed,
                 {{{0, 1}, 3}},
                 [](const GameSetup& s, const GameState& g) { return useBooster(s, g, CellBooster::Bomb, 0, 0); }},
        UndoCase{"a collapse that clears a row",
                 false,
                 {"#.......", "........", "........", "........", "........", "........", "........", ".#######"},
                 kMixed,
                 {},
                 [](const GameSetup& s, const GameState& g) { return collapse(s, g); }}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// The first half tests a game without any move. The second makes sure that there was a step to
// take back before the second chance removed it.
TEST(UndoRefused, NothingToTakeBackAtTheStartOrAfterASecondChance) {
  const GameSetup setup = game(8);
  const GameState fresh = newGame(setup, 4);
  EXPECT_FALSE(undo(setup, fresh).events.accepted);

  GameState st = stateOf(setup, {}, kMixed);
  st = drop(setup, st, 0, 0, 0).state;
  ASSERT_TRUE(st.canUndo());
  st = secondChance(setup, st).state;
  const StepResult r = undo(setup, st);
  EXPECT_FALSE(r.events.accepted);
  EXPECT_TRUE(r.state.sameGame(st));
}

}  // namespace
}  // namespace varnel
