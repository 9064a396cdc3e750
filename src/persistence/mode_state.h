#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/board_model.h"

namespace varnel {

// The state of the boom and time modes travels beside the saved game
// document, as two short texts in the preference store, one per board size.

// Floats as decimal text with up to seven significant digits, the same in
// every locale ("-1.25", "0.5", "-2"); nine for the rare float whose seven
// digits would read back as a float written otherwise, so a text read and
// written again is the same text.
std::string formatNumber(float value);
// The whole text as a finite float; nothing otherwise.
std::optional<float> parseNumber(std::string_view text);

// What the boom mode can reach: a bomb lands after this many placements,
// and starts counting down from kBombCounter.
constexpr int kPlacementsPerBomb = 5;
constexpr int kBombCounter = 9;

struct BombRecord {
  float x = 0, y = 0;  // kept for the format; written 0, never read
  int counter = 0;     // moves left before it explodes
  Cell cell;           // the cell it sits on
  friend bool operator==(const BombRecord&, const BombRecord&) = default;
};

struct BoomState {
  int countPlaceBlock = 0;  // placements since the last bomb
  std::vector<BombRecord> bombs;
  friend bool operator==(const BoomState&, const BoomState&) = default;
};

// "count*N*x*y*counter*cell*...": '*' between fields, none at either end;
// a cell is written "row,col" ("2,5"; earlier versions wrote "Block_2_5",
// which is still read).
std::string formatBoomState(const BoomState& state);
std::string storedCellText(Cell cell);
std::optional<Cell> parseStoredCell(std::string_view text);

// What could be read, and a line per part that could not. A text whose
// field count does not match its bomb count loses every bomb, since the
// groups cannot be told apart; a bomb with an unreadable field, a counter
// outside 1..kBombCounter or a cell already taken loses only itself; an
// unreadable placement counter reads as 0, one above kPlacementsPerBomb as
// kPlacementsPerBomb.
struct BoomStateRead {
  BoomState state;
  std::vector<std::string> problems;
  bool intact() const { return problems.empty(); }
};
BoomStateRead readBoomState(std::string_view text);

// The time bar's fill, 0 to 1; nothing for other text.
std::optional<float> readTimeFill(std::string_view text);

// The stems of the two companion keys.
inline constexpr const char* kBoomModeStem = "DataBoomMode";
inline constexpr const char* kTimeModeStem = "DataTimeMode";
// "DataBoomMode_8", "DataTimeMode_10": stem, '_' and the board size.
std::string companionKey(const char* stem, bool largeBoard);

}  // namespace varnel
