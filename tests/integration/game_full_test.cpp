// Whole seeded games played to their end through the driver, with the
// score checked against lines counted independently from the grid.
#include <gtest/gtest.h>

#include "game_fixture.h"

namespace varnel {
namespace {

using testing_support::countOf;
using testing_support::GameFixture;
using testing_support::gridOf;
using testing_support::json;
using Grid = std::vector<std::string>;

// Plays each seeded game to its end with a simple player that takes the first draggable piece and
// the first cell where it fits. Before each move it works out from the dumped grid alone which
// cells will be filled, which lines will complete and what will be left, and after the move it
// compares that with the game's grid, score, sounds and log. In a grid a space is a position
// without a cell, a dot is an empty cell and a digit is a gem. Only the points for a number of
// lines come from the game's own rules.
bool existsAt(const Grid& g, int r, int c) {
  return r >= 0 && r < int(g.size()) && c >= 0 && c < int(g[r].size()) && g[r][c] != ' ';
}

bool fitsAt(const Grid& g, const json& cells, int r, int c) {
  for (const auto& off : cells) {
    const int rr = r + off[0].get<int>(), cc = c + off[1].get<int>();
    // The existence check must come first, since it keeps the index inside the grid.
    if (!existsAt(g, rr, cc) || g[rr][cc] != '.') return false;
  }
  return true;
}

// The lines of a board: rows and columns, and on the hexagon rows, columns
// and the diagonals of constant column minus row. Only existing cells.
std::vector<std::vector<Cell>> boardLines(const Grid& g, bool hex) {
  std::vector<std::vector<Cell>> lines;
  const int n = int(g.size());
  // Collects the existing cells that meet the condition. A line without cells is dropped, as it
  // would otherwise count as full.
  auto add = [&](auto inLine) {
    std::vector<Cell> line;
    for (int r = 0; r < n; ++r)
      for (int c = 0; c < int(g[r].size()); ++c)
        if (existsAt(g, r, c) && inLine(r, c)) line.push_back({r, c});
    if (!line.empty()) lines.push_back(line);
  };
  for (int k = 0; k < n; ++k) add([k](int r, int) { return r == k; });
  for (int k = 0; k < n; ++k) add([k](int, int c) { return c == k; });
  // The range is wider than needed: on the hexagon only differences from -4 to 4 have cells, and
  // the rest give empty lines that add() drops.
  if (hex)
    for (int k = -n; k <= n; ++k) add([k](int r, int c) { return c - r == k; });
  return lines;
}

// The grid with every gem shown as '#'.
Grid filledShape(Grid g) {
  // Dots and spaces stay, so two grids are equal when the same cells are filled, whatever their
  // gems.
  for (auto& line : g)
    for (char& ch : line)
      if (ch >= '0' && ch <= '9') ch = '#';
  return g;
}

struct GameCase {
  const char* name;
  const char* mode;
  int board;
  // Seeds the random generator before the game starts, so the same pieces are dealt in each run.
  std::uint64_t seed;
  friend void PrintTo(const GameCase& c, std::ostream* os) { *os << c.name; }
};

class WholeGame : public GameFixture, public ::testing::WithParamInterface<GameCase> {};

TEST_P(WholeGame, ScoreIsCellsPlusLinePointsUntilTheGameOver) {
  const GameCase& gc = GetParam();
  boot(Boot{gc.mode, gc.board, gc.seed});
  const bool hex = std::string(gc.mode) == "hexa";

  int cellsPlaced = 0, linePointsSum = 0, moves = 0, totalLines = 0, idle = 0;
  json state = dump();
  while (!state["over"].get<bool>()) {
    ASSERT_LT(moves, 600) << "the game should end";
    const Grid grid = gridOf(state);
    // The first draggable piece and the first cell where it fits.
    int slot = -1, row = -1, col = -1;
    // Setting `slot` ends all three loops, so the lowest slot, then the lowest row, then the
    // lowest column wins.
    for (int s = 0; s < 3 && slot < 0; ++s) {
      const json& p = state["tray"][s];
      if (p.is_null() || !p["drag"].get<bool>()) continue;
      for (int r = 0; r < int(grid.size()) && slot < 0; ++r)
        for (int c = 0; c < int(grid[r].size()) && slot < 0; ++c)
          if (fitsAt(grid, p["cells"], r, c)) slot = s, row = r, col = c;
    }
    if (slot < 0) {
      // Nothing to place: the end is on its way (the screen opens 1 s later).
      ASSERT_LT(++idle, 10) << "no piece fits but the game is not over";
      // Nine waits of 30 frames are allowed, 4.5 s in all, before the tenth look fails.
      run("frames 30");
      state = dump();
      continue;
    }
    idle = 0;
    const json cells = state["tray"][slot]["cells"];
    Grid placed = filledShape(grid);
    for (const auto& off : cells) placed[row + off[0].get<int>()][col + off[1].get<int>()] = '#';
    int lines = 0, lineCells = 0;
    Grid expected = placed;
    // Fullness is read from `placed` while cells are emptied in `expected`, so a line cannot spoil
    // one that crosses it. The crossing cell counts for both: two lines of 8 give lineCells = 16.
    for (const auto& line : boardLines(placed, hex)) {
      bool full = true;
      for (Cell c : line) full = full && placed[c.row][c.col] != '.';
      if (!full) continue;
      ++lines;
      lineCells += int(line.size());
      for (Cell c : line) expected[c.row][c.col] = '.';
    }
    const int before = state["score"];
    run("place " + std::to_string(slot) + " " + std::to_string(row) + " " + std::to_string(col));
    // The sweep takes one frame per cell, so a move that clears 16 waits 26 frames and its sounds
    // and log lines are all in the next dump.
    run("frames " + std::to_string(lineCells + 10));
    state = dump();
    ++moves;
    cellsPlaced += int(cells.size());
    linePointsSum += linePoints(lines);
    totalLines += lines;

    const std::string where = "move " + std::to_string(moves);
    EXPECT_EQ(countOf(state["sounds"], "SFX_BlockPlace"), 1) << where;
    EXPECT_EQ(countOf(state["sounds"], "SFX_MissPlace"), 0) << where;
    EXPECT_EQ(countOf(state["log"], "Destroy Block"), lineCells) << where;
    const int single = countOf(state["sounds"], hex ? "SFX_DestroySingleHexaLine" : "SFX_DestroySingleLine");
    const int multi = countOf(state["sounds"], hex ? "SFX_DestroyMultiHexaLine" : "SFX_DestroyMultiLine");
    EXPECT_EQ(single, lines == 1 ? 1 : 0) << where;
    // Two or more lines play the multi-line sound once for each line, and the single sound not at
    // all.
    EXPECT_EQ(multi, lines >= 2 ? lines : 0) << where;
    // For example, 4 cells that complete two lines add 4 + 30.
    EXPECT_EQ(state["score"].get<int>(), before + int(cells.size()) + linePoints(lines)) << where;
    // Stops the game at the first difference, because the next move is planned from this grid.
    ASSERT_EQ(filledShape(gridOf(state)), expected) << where;
  }
  EXPECT_GT(moves, 5);
  EXPECT_EQ(state["score"].get<int>(), cellsPlaced + linePointsSum);
  // Holds because preferences are in memory only, so no earlier best score exists.
  EXPECT_EQ(state["best"].get<int>(), state["score"].get<int>()) << "a first game sets the best score";
  const auto stack = state["stack"].get<std::vector<std::string>>();
  EXPECT_EQ(stack.back(), "GameOver");
  EXPECT_EQ(stack.size(), 2u) << "the game lies beneath its end screen";
  EXPECT_GT(totalLines, 0) << "the seed gives a game with clears, so line points are checked";
  RecordProperty("moves", moves);
  RecordProperty("lines", totalLines);
}

INSTANTIATE_TEST_SUITE_P(Boards, WholeGame,
                         ::testing::Values(GameCase{"Square8", "classic", 8, 3}, GameCase{"Square10", "classic", 10, 5},
                                           GameCase{"Hex", "hexa", 8, 9}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace varnel
