// A bot plays time mode through the driver as a steady player would: the
// move that clears the most lines, one move every couple of seconds. In a
// normal game the bar fills and the board collapses.
#include <gtest/gtest.h>

#include "game_fixture.h"

namespace varnel {
namespace {

using testing_support::countOf;
using testing_support::GameFixture;
using testing_support::gridOf;
using testing_support::json;
using Grid = std::vector<std::string>;

// Game seconds per move, the dragging included: a player who thinks a little.
constexpr double kSecondsPerMove = 2.5;
constexpr const char* kCollapseLine = "The full bar drops the board";

bool fitsAt(const Grid& g, const json& cells, int r, int c) {
  for (const auto& off : cells) {
    const int rr = r + off[0].get<int>(), cc = c + off[1].get<int>();
    if (rr < 0 || rr >= int(g.size()) || cc < 0 || cc >= int(g[rr].size()) || g[rr][cc] != '.') return false;
  }
  return true;
}

// Rows and columns the piece completes on a square board.
int linesAfter(Grid g, const json& cells, int r, int c) {
  for (const auto& off : cells) g[r + off[0].get<int>()][c + off[1].get<int>()] = '#';
  const int n = int(g.size());
  int lines = 0;
  for (int k = 0; k < n; ++k) {
    bool row = true, col = true;
    for (int i = 0; i < n; ++i) {
      row = row && g[k][i] != '.';
      col = col && g[i][k] != '.';
    }
    lines += int(row) + int(col);
  }
  return lines;
}

struct Move {
  int slot = -1, row = -1, col = -1, lines = -1;
};

Move bestMove(const json& state) {
  const Grid grid = gridOf(state);
  Move best;
  for (int s = 0; s < 3; ++s) {
    const json& p = state["tray"][s];
    if (p.is_null() || !p["drag"].get<bool>()) continue;
    for (int r = 0; r < int(grid.size()); ++r)
      for (int c = 0; c < int(grid[r].size()); ++c)
        if (fitsAt(grid, p["cells"], r, c))
          if (int l = linesAfter(grid, p["cells"], r, c); l > best.lines) best = {s, r, c, l};
  }
  return best;
}

struct BotCase {
  int board;
  std::uint64_t seed;
};

class TimeModeBot : public GameFixture, public ::testing::WithParamInterface<BotCase> {};

TEST_P(TimeModeBot, SteadyClearingFillsTheBarAndTheBoardCollapses) {
  const BotCase& c = GetParam();
  boot(Boot{"time", c.board, c.seed});
  json state = dump();
  int moves = 0, lines = 0, idle = 0;
  double seconds = 0, firstCollapse = -1;
  float peak = 0;
  while (!state["over"].get<bool>() && firstCollapse < 0) {
    ASSERT_LT(moves, 400) << "the game should end or collapse";
    const Move m = bestMove(state);
    if (m.slot < 0) {
      ASSERT_LT(++idle, 10) << "no piece fits but the game is not over";
      run("wait 0.5");
      seconds += 0.5;
      state = dump();
      continue;
    }
    idle = 0;
    run("place " + std::to_string(m.slot) + " " + std::to_string(m.row) + " " + std::to_string(m.col));
    run("wait " + std::to_string(kSecondsPerMove));
    seconds += kSecondsPerMove;
    state = dump();
    ++moves;
    lines += m.lines;
    peak = std::max(peak, state["timer"]["fill"].get<float>());
    if (countOf(state["log"], kCollapseLine) > 0) firstCollapse = seconds;
  }
  RecordProperty("moves", moves);
  RecordProperty("lines", lines);
  ASSERT_GE(firstCollapse, 0) << "no collapse in " << moves << " moves, " << lines << " lines, " << seconds
                              << " s; the bar peaked at " << peak;
  // Filled by steady clearing over a minute or two, not by a move or two.
  EXPECT_GT(firstCollapse, 30.0) << lines << " lines";
  EXPECT_LT(firstCollapse, 240.0) << lines << " lines";
  run("wait 3");  // the fall and its clear
  state = dump();
  EXPECT_LT(state["timer"]["fill"].get<float>(), 0.5f) << "the bar starts again";
}

INSTANTIATE_TEST_SUITE_P(Games, TimeModeBot,
                         ::testing::Values(BotCase{8, 1}, BotCase{8, 2}, BotCase{8, 3}, BotCase{10, 1}, BotCase{10, 2}),
                         [](const auto& info) {
                           return "Board" + std::to_string(info.param.board) + "Seed" + std::to_string(info.param.seed);
                         });

}  // namespace
}  // namespace varnel
