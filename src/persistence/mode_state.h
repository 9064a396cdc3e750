#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
  float x = 0, y = 0;  // world position; z is 0
  int counter = 0;     // moves left before it explodes
  std::string name;    // the cell it sits on, "Block_r_c"
  friend bool operator==(const BombRecord&, const BombRecord&) = default;
};

struct BoomState {
  int countPlaceBlock = 0;  // placements since the last bomb
  std::vector<BombRecord> bombs;
  friend bool operator==(const BoomState&, const BoomState&) = default;
};

// "count*N*x*y*counter*name*...": '*' between fields, none at either end.
std::string formatBoomState(const BoomState& state);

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

// The cell a bomb names: (row, col) of "Block_r_c", or nothing.
struct CellName {
  int row = 0, col = 0;
};
std::optional<CellName> parseCellName(std::string_view name);

// The time bar's fill, 0 to 1; nothing for other text.
std::optional<float> readTimeFill(std::string_view text);

// The stems of the two companion keys.
inline constexpr const char* kBoomModeStem = "DataBoomMode";
inline constexpr const char* kTimeModeStem = "DataTimeMode";
// "DataBoomMode_8", "DataTimeMode_10": stem, '_' and the board size.
std::string companionKey(const char* stem, bool largeBoard);

// Implemented by the boom mode's controller, so that a saved game keeps its
// bombs. Found on the gameplay screen when the game is saved or restored.
class BoomStateHolder {
 public:
  virtual ~BoomStateHolder() = default;
  virtual BoomState boomState() const = 0;
  // While the board is restored, after its cells: create the bombs in order.
  virtual void restoreBoomState(const BoomState& state) = 0;
  // An undo: the bombs on the board become exactly those of `state`.
  virtual void replaceBoomState(const BoomState& state) = 0;
};

// Implemented by the time mode's controller for the bar's fill.
class TimeFillHolder {
 public:
  virtual ~TimeFillHolder() = default;
  // Read at every save, also after each move: no effects here.
  virtual float timeFill() const = 0;
  // Sets the bar and restarts its idle wait, as adding zero lines does.
  virtual void restoreTimeFill(float fill) = 0;
};

}  // namespace varnel
