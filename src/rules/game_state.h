#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "rules/board_kind.h"
#include "rules/board_model.h"
#include "rules/game_mode.h"
#include "rules/rules.h"
#include "rules/shape.h"

namespace varnel {

// The game's own generator: a small value, so it travels with the state and
// a step given the same state draws the same numbers.
class GameRng {
 public:
  GameRng() = default;
  explicit GameRng(std::uint64_t seed) : state_(seed) {}
  // [0, n); 0 when n <= 0.
  int below(int n);
  std::uint64_t state() const { return state_; }
  friend bool operator==(const GameRng&, const GameRng&) = default;

 private:
  std::uint64_t next();
  std::uint64_t state_ = 0x2545f4914f6cdd1dULL;
};

// How the tray refills after a drop.
enum class Refill {
  AllEmpty,  // three new pieces once all three slots are empty
  AnyUse,    // the pieces close up to the left and one new piece comes each use
  Always,    // boom: the pieces close up and every empty slot gets a new one
};

// What stays the same for the whole game: the board's cells and lines, the
// catalogue, the deal pool and the mode's rules.
struct GameSetup {
  BoardModel emptyBoard = BoardModel::square(8);
  LineSet lines;
  std::vector<Shape> catalogue;
  std::vector<int> pool;  // kinds, each as often as its weight
  // Gem id (1..6) a piece of colour 0..5 leaves on the board.
  std::array<int, 6> gemOfColour{1, 2, 3, 4, 5, 6};
  Refill refill = Refill::AllEmpty;
  bool boom = false;
  // The guided first game deals its own pieces: no refill, no end.
  bool dealing = true;
  // The mode's best score when the game began (0: none), stored with the
  // game so a resumed one still knows whether it passed it. Display only.
  int bestBefore = 0;
  // What the setup was made for (setupFor); the record names them.
  GameMode mode = GameMode::classic;
  BoardKind board = BoardKind::square8;
  // Time mode: cleared lines fill the bar, which drains with the game's time.
  bool timed = false;

  static constexpr int kBombEvery = 5;    // dropped pieces between two bombs
  static constexpr int kBombCounter = 9;  // moves a new bomb gives
  static constexpr int kSecondChanceFilled = 80;
  static constexpr int kSecondChanceCleared = 10;

  // A square board of n x n or the hexagonal board, lines built for it.
  static GameSetup square(int n);
  static GameSetup hex(const HexLayout& layout);
};

struct TraySlot {
  int kind = -1;   // catalogue index; -1 for an empty slot
  int colour = 0;  // 0..5
  bool empty() const { return kind < 0; }
  friend bool operator==(const TraySlot&, const TraySlot&) = default;
};

struct Bomb {
  Cell cell;
  int counter = GameSetup::kBombCounter;
  friend bool operator==(const Bomb&, const Bomb&) = default;
};

// Everything a move changes. A copy is a whole game: the undo point is the
// state before the last move.
struct GameState {
  BoardModel board = BoardModel::square(8);
  std::array<TraySlot, 3> tray{};
  int score = 0;
  // Boom mode: bombs oldest first; the cells dropped pieces filled and no
  // line has cleared since, where a bomb may land; pieces since the last bomb.
  std::vector<Bomb> bombs;
  std::vector<Cell> bombCells;
  int placements = 0;
  // Time mode: the power bar, 0 to 1, as its last gain left it, and the
  // game time since that gain; the bar now is barNow (time_bar.h).
  float timeFill = 0;
  int timeIdleMs = 0;
  bool over = false;
  // Boom mode: the one second chance of the game has been taken.
  bool secondChanceUsed = false;
  GameRng rng;
  std::shared_ptr<const GameState> undo;

  bool canUndo() const { return undo != nullptr; }
  int pieces() const;
  const Bomb* bombAt(Cell c) const;
  // Equal as games: the undo point and the generator are not compared.
  bool sameGame(const GameState& other) const;
};

// The cells a dropped piece filled, in the piece's order. Kept in place up
// to kInline cells (more than any catalogue piece has), so a step that
// clears no line allocates nothing for them.
class CellList {
 public:
  static constexpr std::size_t kInline = 32;
  CellList() {}  // the inline cells stay unset until pushed
  CellList(const CellList& o) : size_(o.size_), heap_(o.heap_) {
    if (heap_.empty()) std::copy(o.begin(), o.end(), inline_);
  }
  CellList& operator=(const CellList& o) {
    if (this != &o) {
      size_ = o.size_;
      heap_ = o.heap_;
      if (heap_.empty()) std::copy(o.begin(), o.end(), inline_);
    }
    return *this;
  }
  void push_back(Cell c) {
    if (size_ < kInline && heap_.empty()) {
      inline_[size_++] = c;
      return;
    }
    if (heap_.empty()) heap_.assign(inline_, inline_ + size_);
    heap_.push_back(c);
    ++size_;
  }
  const Cell* begin() const { return heap_.empty() ? inline_ : heap_.data(); }
  const Cell* end() const { return begin() + size_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const Cell& operator[](std::size_t i) const { return begin()[i]; }

 private:
  union {
    Cell inline_[kInline];
  };
  std::size_t size_ = 0;
  std::vector<Cell> heap_;
};

// What a step did, in the order the screen shows it.
struct MoveEvents {
  bool accepted = false;
  // The drop.
  int slot = -1;
  CellList filled;
  int gem = 0;
  int piecePoints = 0;
  // Full lines, in check order; their cells are already empty in the new state.
  std::vector<Line> lines;
  int linePoints = 0;
  // Cells a booster, a bang or the second chance emptied, with the gem each had.
  std::vector<std::pair<Cell, int>> emptied;
  // Boom mode.
  bool bombsCounted = false;
  std::vector<Cell> bombsRemoved;  // went with their lines or cells
  std::vector<Bomb> exploded;      // a counter ran out: every bomb flew off
  std::optional<Bomb> bombPlaced;
  // Time mode's collapse: the board before it.
  std::optional<BoardModel> collapsedFrom;
  // Slots that got a new piece, and for each slot the slot its piece was in
  // before the move (-1: a new piece or none).
  std::array<bool, 3> dealt{};
  std::array<int, 3> trayFrom{0, 1, 2};
  // The tray's fit verdict after the move (empty slots are false).
  std::array<bool, 3> fits{};
  bool gameOver = false;
};

struct StepResult {
  GameState state;
  MoveEvents events;
};

// Scores stop at the largest int instead of wrapping.
inline constexpr int kMaxScore = 2147483647;
int addPoints(int score, int points);

// A new game: empty board, a fresh tray (unless the setup deals none).
GameState newGame(const GameSetup& setup, std::uint64_t seed);

// Deals what the tray needs, as the setup's refill rule says: after a drop
// and on a resumed game alike. Every slot is empty: three new pieces; with
// AnyUse, two pieces close up to the left and one comes; Always closes up
// and fills every empty slot. A setup that deals nothing leaves the tray.
struct TrayDeal {
  std::array<bool, 3> dealt{};       // slots that got a new piece
  std::array<int, 3> from{0, 1, 2};  // the slot each piece was in (-1: new or none)
};
TrayDeal dealTray(const GameSetup& setup, GameState& state);
// Every empty slot gets a new piece where it stands: a stored tray whose
// names could not all be read (empty or unknown) holds three pieces again.
TrayDeal fillTray(const GameSetup& setup, GameState& state);

// The steps. A refused move returns the state unchanged and
// events.accepted false.
StepResult drop(const GameSetup& setup, const GameState& state, int slot, int row, int col);
enum class CellBooster { Bomb, Row, Column };
StepResult useBooster(const GameSetup& setup, const GameState& state, CellBooster kind, int row, int col);
// The time bar goes back with it as the undone move found it (a collapse's
// empty bar stays): the time since then is the undo move's (play, move.h).
StepResult undo(const GameSetup& setup, const GameState& state);
// The full power bar: every column falls, then the full lines clear.
StepResult collapse(const GameSetup& setup, const GameState& state);
// A bomb's counter ran out: every bomb flies off with its cell; the game ends.
StepResult bang(const GameSetup& setup, const GameState& state);
// The second chance taken: the count starts again, a nearly full board
// loses ten cells, a fresh tray is dealt, nothing to undo.
StepResult secondChance(const GameSetup& setup, const GameState& state);

// The fit verdict of the tray on the board; over when pieces are left and
// none fits.
struct TrayVerdict {
  std::array<bool, 3> fits{};
  bool over = false;
};
TrayVerdict judgeTray(const GameSetup& setup, const GameState& state);
// The shape in a slot, or null.
const Shape* shapeIn(const GameSetup& setup, const GameState& state, int slot);
// Gem id a slot's piece leaves on the board.
int gemOf(const GameSetup& setup, const TraySlot& slot);

}  // namespace varnel
