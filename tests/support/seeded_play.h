#pragma once
// Seeded plays of whole games through the rule core's moves, as a player
// might make them: mostly drops where a piece fits, now and then a booster
// or an undo, a boom game's second chance, a full time bar's collapse, and
// game time passing between moves.
#include <cstdint>
#include <random>
#include <vector>

#include "rules/game.h"
#include "rules/time_bar.h"

namespace varnel::testing_support {

// The next move such a player makes, always one the rules accept; nothing
// when the game is over for good.
inline std::optional<Move> pickMove(const Game& g, std::mt19937_64& pick) {
  const GameSetup& setup = g.setup;
  const GameState& st = g.state;
  auto below = [&](int n) { return int(pick() % std::uint64_t(n)); };
  // Quick moves now and then a pause: a quick player's time bar fills.
  const int ms = below(10) == 0 ? below(3000) : below(setup.timed ? 120 : 400);
  if (st.over) {
    if (setup.boom && !st.secondChanceUsed && below(2) == 0) return Move::secondChanceTaken(ms);
    return std::nullopt;
  }
  if (setup.timed && barFull(st)) return Move::collapseBar(below(3) == 0 ? 0 : ms);
  const int roll = below(100);
  if (roll < 4 && st.canUndo()) return Move::undoLast(ms);
  if (roll < 8) {
    std::vector<Cell> filled;
    for (Cell c : st.board.cells())
      if (st.board.isFilled(c.row, c.col)) filled.push_back(c);
    if (!filled.empty()) {
      const Cell c = filled[size_t(below(int(filled.size())))];
      const CellBooster kind = std::array{CellBooster::Bomb, CellBooster::Row, CellBooster::Column}[size_t(below(3))];
      return Move::boosterAt(kind, c.row, c.col, ms);
    }
  }
  std::vector<Move> drops;
  for (int s = 0; s < 3; ++s) {
    const Shape* shape = shapeIn(setup, st, s);
    if (!shape) continue;
    const GridBits anchors = fitAnchors(st.board, *shape);
    anchors.forEach(
        [&](int bit) { drops.push_back(Move::dropAt(s, bit / GridBits::kStride, bit % GridBits::kStride, ms)); });
  }
  if (drops.empty()) return std::nullopt;
  if (below(4) == 0) return drops[size_t(below(int(drops.size())))];
  // Mostly the drop that clears the most, then the one that leaves its
  // cells beside the most filled ones: games last, and lines clear.
  auto worth = [&](const Move& m) {
    const StepResult r = play(setup, st, m);
    int beside = 0;
    for (Cell c : r.events.filled)
      for (Cell n : {Cell{c.row - 1, c.col}, Cell{c.row + 1, c.col}, Cell{c.row, c.col - 1}, Cell{c.row, c.col + 1}})
        beside += !st.board.hasCell(n.row, n.col) || st.board.isFilled(n.row, n.col);
    return int(r.events.lines.size()) * 100 + beside * 2 + below(2);
  };
  size_t best = 0;
  int bestWorth = -1;
  for (size_t i = 0; i < drops.size(); ++i)
    if (const int w = worth(drops[i]); w > bestWorth) {
      bestWorth = w;
      best = i;
    }
  return drops[best];
}

// A whole game (or `maxMoves` of it) played from `seed`.
inline Game seededPlay(GameMode mode, BoardKind board, std::uint64_t seed, int maxMoves = 400) {
  std::mt19937_64 pick(seed * 7919 + 17);
  Game g = newRecordedGame(mode, board, seed, {"test", "2025-03-01T12:00:00Z", std::nullopt});
  for (int i = 0; i < maxMoves; ++i) {
    const std::optional<Move> m = pickMove(g, pick);
    if (!m) break;
    playMove(g, *m);
  }
  return g;
}

// Every mode on each of its boards.
struct ModeBoard {
  GameMode mode;
  BoardKind board;
};
inline const std::vector<ModeBoard>& everyModeAndBoard() {
  static const std::vector<ModeBoard> all{
      {GameMode::classic, BoardKind::square8}, {GameMode::classic, BoardKind::square10},
      {GameMode::hexa, BoardKind::hex},        {GameMode::boom, BoardKind::square8},
      {GameMode::boom, BoardKind::square10},   {GameMode::time, BoardKind::square8},
      {GameMode::time, BoardKind::square10}};
  return all;
}

}  // namespace varnel::testing_support
