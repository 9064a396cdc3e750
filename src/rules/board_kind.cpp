/*
 * Maps each board kind to its label and its cells, and back again. Both reverse lookups build on
 * the forward definitions or the model's shape.
 */
#include "rules/board_kind.h"

namespace varnel {

std::string boardLabel(BoardKind board) {
  switch (board) {
    case BoardKind::square8: return "8";
    case BoardKind::square10: return "10";
    case BoardKind::hex: return "hex";
  }
  return "8";
}

std::optional<BoardKind> boardFromLabel(std::string_view label) {
  // Compares with boardLabel's own output, so the two directions can't drift apart; an unknown
  // label gives nullopt.
  for (BoardKind b : {BoardKind::square8, BoardKind::square10, BoardKind::hex})
    if (boardLabel(b) == label) return b;
  return std::nullopt;
}

BoardModel boardShape(BoardKind board) {
  switch (board) {
    case BoardKind::square8: return BoardModel::square(8);
    case BoardKind::square10: return BoardModel::square(10);
    case BoardKind::hex: return BoardModel::hex();
  }
  return BoardModel::square(8);
}

BoardKind boardKindOf(const BoardModel& board) {
  if (board.isHex()) return BoardKind::hex;
  // Only the row count decides: 8 rows give square8, 10 give square10.
  return board.rows() >= 10 ? BoardKind::square10 : BoardKind::square8;
}

// True when both sides agree: hexa on hex, or classic on square8, but not classic on hex.
bool playableOn(GameMode mode, BoardKind board) { return (mode == GameMode::hexa) == (board == BoardKind::hex); }

}  // namespace varnel
