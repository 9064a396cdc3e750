/*
 * Checks one move against the rules of play, lets its time pass and runs the matching step. play
 * asks moveRule first and then step, and gives back the caller's state whenever either refuses.
 * refusal takes the same path and afterwards works out by elimination which words fit.
 */
#include "rules/move.h"

#include "rules/time_bar.h"

namespace varnel {

namespace {

std::string at(int row, int col) { return std::to_string(row) + "," + std::to_string(col); }

// What the move layer asks beyond the step itself; empty when nothing.
std::string moveRule(const GameSetup& setup, const GameState& st, const Move& m) {
  if (m.ms < 0) return "its time is negative";
  // The bar is read here before the move's own time drains it, so a collapse is judged on the bar
  // as the last move left it.
  if (setup.timed && barFull(st) && !st.over && m.kind != MoveKind::collapse)
    return "the time bar is full: its collapse comes first";
  switch (m.kind) {
    case MoveKind::collapse:
      if (!setup.timed) return "a collapse happens only in time mode";
      if (!barFull(st)) return "a collapse needs a full time bar";
      break;
    case MoveKind::secondChance:
      if (!setup.boom) return "a second chance is offered only in boom mode";
      if (!st.over) return "a second chance comes only when the game has ended";
      if (st.secondChanceUsed) return "the game's second chance was taken already";
      break;
    default: break;
  }
  return {};
}

StepResult step(const GameSetup& setup, const GameState& st, const Move& m) {
  switch (m.kind) {
    case MoveKind::drop: return drop(setup, st, m.slot, m.row, m.col);
    case MoveKind::booster: return useBooster(setup, st, m.booster, m.row, m.col);
    case MoveKind::undo: return undo(setup, st);
    case MoveKind::collapse: return collapse(setup, st);
    case MoveKind::secondChance: return secondChance(setup, st);
  }
  // Reached only by a kind outside the enum; default events have accepted false, so play treats it
  // as refused.
  return {st, {}};
}

}  // namespace

std::string boosterName(CellBooster kind) {
  switch (kind) {
    case CellBooster::Bomb: return "bomb";
    case CellBooster::Row: return "row";
    case CellBooster::Column: return "column";
  }
  return "bomb";
}

StepResult play(const GameSetup& setup, const GameState& state, const Move& m) {
  if (!moveRule(setup, state, m).empty()) return {state, {}};
  // An undo's time is counted from the move it takes back, so it passes
  // after the step; every other move's before it.
  const bool undoing = m.kind == MoveKind::undo;
  StepResult r;
  if (setup.timed && !undoing) {
    // Time passes on a copy, because the step may still refuse the move.
    GameState later = state;
    passTime(later, m.ms);
    r = step(setup, later, m);
  } else {
    r = step(setup, state, m);
  }
  // The step's state may already hold the passed time, so a refusal returns the original instead.
  if (!r.events.accepted) return {state, {}};
  if (setup.timed && undoing) passTime(r.state, m.ms);
  return r;
}

std::string refusal(const GameSetup& setup, const GameState& st, const Move& m) {
  if (std::string rule = moveRule(setup, st, m); !rule.empty()) return rule;
  // Playing the move in full ties this answer to play's own: once moveRule has no objection, the
  // text is empty exactly when play accepts.
  if (play(setup, st, m).events.accepted) return {};
  if (st.over) return "the game is over";
  switch (m.kind) {
    case MoveKind::drop: {
      // The order matters: the slot must exist and hold a piece, and the cell must exist, before a
      // bad fit is the cause left.
      if (m.slot < 0 || m.slot > 2) return "there is no slot " + std::to_string(m.slot);
      const Shape* shape = shapeIn(setup, st, m.slot);
      if (!shape) return "slot " + std::to_string(m.slot) + " is empty";
      if (!st.board.hasCell(m.row, m.col)) return "there is no cell " + at(m.row, m.col);
      return "piece " + std::to_string(m.slot) + " does not fit at " + at(m.row, m.col);
    }
    case MoveKind::booster:
      if (!st.board.hasCell(m.row, m.col)) return "there is no cell " + at(m.row, m.col);
      return "the " + boosterName(m.booster) + " booster needs a filled cell, and " + at(m.row, m.col) + " is empty";
    case MoveKind::undo: return "there is no move to undo";
    case MoveKind::collapse: return "the board cannot collapse";
    case MoveKind::secondChance: break;
  }
  return "the move is not allowed";
}

}  // namespace varnel
