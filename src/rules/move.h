#pragma once
#include <string>

#include "rules/game_state.h"

namespace varnel {

// One move of a game, as a record holds it and a replay plays it.
enum class MoveKind { drop, booster, undo, collapse, secondChance };

struct Move {
  MoveKind kind = MoveKind::drop;
  int slot = 0;          // a drop: the tray slot 0..2
  int row = 0, col = 0;  // a drop's anchor cell (the driver's `place`), a booster's cell
  CellBooster booster = CellBooster::Bomb;
  // Game time since the move before (or the game's start), in ms, on the
  // game's own clock, which stops while the game is paused. The time
  // mode's bar drains with it; the other modes keep it for replays.
  int ms = 0;

  static Move dropAt(int slot, int row, int col, int ms = 0) { return {MoveKind::drop, slot, row, col, {}, ms}; }
  static Move boosterAt(CellBooster kind, int row, int col, int ms = 0) {
    return {MoveKind::booster, 0, row, col, kind, ms};
  }
  static Move undoLast(int ms = 0) { return {MoveKind::undo, 0, 0, 0, {}, ms}; }
  static Move collapseBar(int ms = 0) { return {MoveKind::collapse, 0, 0, 0, {}, ms}; }
  static Move secondChanceTaken(int ms = 0) { return {MoveKind::secondChance, 0, 0, 0, {}, ms}; }

  friend bool operator==(const Move&, const Move&) = default;
};

// The move as a step of the game: its time passes, then the step is taken.
// Beyond what each step checks, a move is refused when it cannot happen in
// play: a collapse other than of a full time bar, any other move while the
// bar is full (its collapse comes first), a second chance outside boom
// mode, before the game ended or a second time. A refused move returns the
// state unchanged and events.accepted false.
StepResult play(const GameSetup& setup, const GameState& state, const Move& move);

// Why play refuses the move, in words ("piece 2 does not fit at 3,4"); empty
// when it is accepted.
std::string refusal(const GameSetup& setup, const GameState& state, const Move& move);

// "bomb", "row", "column".
std::string boosterName(CellBooster kind);

}  // namespace varnel
