#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "rules/board_model.h"
#include "rules/game_mode.h"

namespace varnel {

// The boards a game is played on.
enum class BoardKind { square8, square10, hex };

// "8", "10", "hex": the board in records, leaderboard names and texts.
std::string boardLabel(BoardKind board);
std::optional<BoardKind> boardFromLabel(std::string_view label);

// The one definition of each board's cells, used by the rules, the screen
// and the guided game alike.
BoardModel boardShape(BoardKind board);
// The board a model was made as (by its shape's size and kind).
BoardKind boardKindOf(const BoardModel& board);

// Hexa is played on the hexagonal board, every other mode on a square one.
bool playableOn(GameMode mode, BoardKind board);

}  // namespace varnel
