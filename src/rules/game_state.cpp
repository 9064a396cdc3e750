/*
 * Applies the rules of play to a game state. Each move takes a const state and returns a new one
 * together with the events that led to it; a refused move returns an unchanged copy with default
 * events. A drop runs in a fixed order: save an undo point, fill the cells, count bombs down,
 * clear lines, settle bombs, deal, then judge whether a piece still fits. Random choices draw from
 * the generator kept in the state, so the number and order of draws are part of the result and
 * must stay as they are for a record to replay.
 */
#include "rules/game_state.h"

#include <array>

#include <algorithm>

#include "rules/probability_pool.h"
#include "rules/time_bar.h"

namespace varnel {

// ---- Generator -------------------------------------------------------------

std::uint64_t GameRng::next() {
  // SplitMix64: one 64-bit word of state, well mixed output.
  std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

int GameRng::below(int n) {
  // No draw is spent here, so the generator stays where it was.
  if (n <= 0) return 0;
  // Lemire's multiply-and-shift with rejection, so no value is favoured.
  const auto bound = static_cast<std::uint32_t>(n);
  std::uint64_t product = (next() >> 32) * bound;
  auto low = static_cast<std::uint32_t>(product);
  // Only a low half under bound can need rejecting, so the costly remainder is computed just then.
  // For n = 6 the threshold is 2^32 mod 6 = 4, and low halves under 4 are drawn again.
  if (low < bound) {
    const std::uint32_t threshold = (0u - bound) % bound;
    while (low < threshold) {
      product = (next() >> 32) * bound;
      low = static_cast<std::uint32_t>(product);
    }
  }
  return static_cast<int>(product >> 32);
}

// ---- Setup and state -------------------------------------------------------

GameSetup GameSetup::square(int n) {
  GameSetup s;
  s.emptyBoard = BoardModel::square(n);
  s.lines = LineSet::forBoard(s.emptyBoard);
  s.board = n >= 10 ? BoardKind::square10 : BoardKind::square8;
  return s;
}

GameSetup GameSetup::hex(const HexLayout& layout) {
  GameSetup s;
  s.emptyBoard = BoardModel::hex();
  s.lines = LineSet::forBoard(s.emptyBoard, layout);
  s.board = BoardKind::hex;
  s.mode = GameMode::hexa;
  return s;
}

int GameState::pieces() const {
  return int(std::count_if(tray.begin(), tray.end(), [](const TraySlot& t) { return !t.empty(); }));
}

const Bomb* GameState::bombAt(Cell c) const {
  for (const Bomb& b : bombs)
    if (b.cell == c) return &b;
  return nullptr;
}

// Leaves out the generator, the undo point, the time bar and the second chance flag, so two states
// can be the same game and still deal different pieces.
bool GameState::sameGame(const GameState& o) const {
  return board == o.board && tray == o.tray && score == o.score && bombs == o.bombs && bombCells == o.bombCells &&
         placements == o.placements && over == o.over;
}

// Null means a slot outside 0 to 2 or a kind outside the catalogue. The pointer leads into
// setup.catalogue, so it lasts only as long as that list is left alone.
const Shape* shapeIn(const GameSetup& setup, const GameState& state, int slot) {
  if (slot < 0 || slot > 2) return nullptr;
  const int kind = state.tray[size_t(slot)].kind;
  if (kind < 0 || kind >= int(setup.catalogue.size())) return nullptr;
  return &setup.catalogue[size_t(kind)];
}

int gemOf(const GameSetup& setup, const TraySlot& slot) {
  return setup.gemOfColour[size_t(std::clamp(slot.colour, 0, 5))];
}

TrayVerdict judgeTray(const GameSetup& setup, const GameState& state) {
  std::array<const Shape*, 3> shapes{};
  for (int s = 0; s < 3; ++s) shapes[size_t(s)] = shapeIn(setup, state, s);
  const TrayFit fit = trayFit(state.board, shapes);
  // An empty tray does not end the game: there must be at least one piece, and none that fits.
  return {fit.fits, fit.pieces > 0 && !fit.any};
}

namespace {

TraySlot dealOne(const GameSetup& setup, GameRng& rng) {
  TraySlot t;
  // The kind is drawn before the colour. An empty pool falls back to the first kind, or to -1
  // without a catalogue, and spends no draw on it.
  t.kind = setup.pool.empty() ? (setup.catalogue.empty() ? -1 : 0)
                              : drawFromPool(setup.pool, [&](int n) { return rng.below(n); });
  t.colour = rng.below(6);
  return t;
}

// Erases every entry of the cell, since drop appends cells without looking for an earlier entry.
void forgetBombCell(GameState& st, Cell c) { std::erase(st.bombCells, c); }

// Empties a cell the way a booster, a bang or the second chance does: its
// bomb goes with it and it is no place for a new one.
void emptyCell(GameState& st, MoveEvents& ev, Cell c) {
  // The gem is noted before clearCell wipes it; a cell that was already empty is not listed.
  if (st.board.isFilled(c.row, c.col)) ev.emptied.push_back({c, st.board.gemAt(c.row, c.col)});
  st.board.clearCell(c.row, c.col);
  forgetBombCell(st, c);
  if (std::erase_if(st.bombs, [c](const Bomb& b) { return b.cell == c; }) > 0) ev.bombsRemoved.push_back(c);
}

// Finds and clears the full lines; their points and their bombs go at once.
void clearFullLines(const GameSetup& setup, GameState& st, MoveEvents& ev) {
  // Most moves complete nothing: asked a grid row at a time first.
  if (fullLineCells(setup.lines, st.board.filledBits()).none()) return;
  ev.lines = findLines(st.board, setup.lines);
  if (ev.lines.empty()) return;
  clearLines(st.board, ev.lines);
  // A cell where two lines cross is visited twice, but its bomb is gone by the second visit and so
  // is listed once.
  for (const Line& line : ev.lines)
    for (Cell c : line.cells) {
      forgetBombCell(st, c);
      if (std::erase_if(st.bombs, [c](const Bomb& b) { return b.cell == c; }) > 0) ev.bombsRemoved.push_back(c);
    }
  ev.linePoints = linePoints(int(ev.lines.size()));
  st.score = addPoints(st.score, ev.linePoints);
}

void settleVerdict(const GameSetup& setup, GameState& st, MoveEvents& ev) {
  const TrayVerdict v = judgeTray(setup, st);
  ev.fits = v.fits;
  // The flag is raised here but not lowered, so a finished game stays finished; secondChance
  // lowers it before it calls this.
  if (v.over) st.over = true;
  ev.gameOver = st.over;
}

StepResult refused(const GameState& state) { return {state, MoveEvents{}}; }

// Undo points come and go once a move (each step makes one and the state
// it replaces lets the last one go), so their blocks are kept for the next
// on this thread instead of going back to the heap. A few are plenty: a
// game keeps one at a time.
class UndoBlocks {
 public:
  static constexpr std::size_t kKept = 8;
  ~UndoBlocks() {
    // Kept blocks hold no live objects, so releasing the memory is enough.
    for (std::size_t i = 0; i < count_; ++i) ::operator delete(blocks_[i]);
  }
  void* take(std::size_t bytes) {
    // Only blocks of the remembered size are handed out again; other sizes go to the heap both
    // ways.
    if (bytes == size_ && count_ > 0) return blocks_[--count_];
    return ::operator new(bytes);
  }
  void give(void* block, std::size_t bytes) {
    // The first block given back fixes the size this thread keeps.
    if (size_ == 0) size_ = bytes;
    if (bytes == size_ && count_ < kKept) {
      blocks_[count_++] = block;
      return;
    }
    ::operator delete(block);
  }

 private:
  std::array<void*, kKept> blocks_{};
  std::size_t count_ = 0, size_ = 0;
};

UndoBlocks& undoBlocks() {
  thread_local UndoBlocks blocks;
  return blocks;
}

template <class T>
struct UndoAllocator {
  using value_type = T;
  UndoAllocator() = default;
  // allocate_shared rebinds the allocator to its own internal type, which needs this conversion.
  template <class U>
  UndoAllocator(const UndoAllocator<U>&) {}
  T* allocate(std::size_t n) { return static_cast<T*>(undoBlocks().take(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) { undoBlocks().give(p, n * sizeof(T)); }
  template <class U>
  friend bool operator==(const UndoAllocator&, const UndoAllocator<U>&) {
    // Every block comes from ::operator new, so any instance may give back what another took, even
    // on a different thread.
    return true;
  }
};

// The state to go back to: this one, without an undo point of its own.
std::shared_ptr<const GameState> undoPoint(const GameState& state) {
  auto point = std::allocate_shared<GameState>(UndoAllocator<GameState>{}, state);
  // Keeps the history one step deep; otherwise each state would hold on to the whole chain of
  // states before it.
  point->undo.reset();
  return point;
}

void placeBomb(GameState& st, MoveEvents& ev) {
  const int n = int(st.bombCells.size());
  // Nothing is drawn without a candidate. drop has already reset the placement count, so the next
  // try comes a full kBombEvery placements later.
  if (n == 0) return;
  Cell at = st.bombCells[size_t(st.rng.below(n))];
  // One redraw when the cell already has a bomb.
  if (st.bombAt(at)) at = st.bombCells[size_t(st.rng.below(n))];
  if (st.bombAt(at)) {
    // Two bombs never share a cell (one would hide the other, and a stored
    // game keeps only one): the draw goes to a cell without one, if any.
    std::vector<Cell> free;
    // bombCells may repeat a cell; listing each free one once gives them equal chances.
    for (Cell c : st.bombCells)
      if (!st.bombAt(c) && std::find(free.begin(), free.end(), c) == free.end()) free.push_back(c);
    if (free.empty()) return;
    at = free[size_t(st.rng.below(int(free.size())))];
  }
  Bomb b{at, GameSetup::kBombCounter};
  st.bombs.push_back(b);
  ev.bombPlaced = b;
}

void explode(GameState& st, MoveEvents& ev) {
  ev.exploded = st.bombs;
  // emptyCell erases from st.bombs, so the loop has to walk a copy.
  const std::vector<Bomb> all = st.bombs;
  // The bombs that flew are listed in exploded; those a line took stay listed.
  const size_t removedByLines = ev.bombsRemoved.size();
  for (const Bomb& b : all) emptyCell(st, ev, b.cell);
  st.bombs.clear();
  // With one bomb taken by a line and three exploding, emptyCell grows the list to 4 and this cuts
  // it back to 1.
  ev.bombsRemoved.resize(removedByLines);
  st.over = true;
  ev.gameOver = true;
}

}  // namespace

int addPoints(int score, int points) {
  // Added in the wider type so that two large ints cannot overflow before the clamp; a negative
  // sum ends at 0.
  const long long sum = static_cast<long long>(score) + points;
  return static_cast<int>(std::clamp<long long>(sum, 0, kMaxScore));
}

GameState newGame(const GameSetup& setup, std::uint64_t seed) {
  GameState st;
  st.board = setup.emptyBoard;
  st.rng = GameRng(seed);
  if (setup.dealing)
    for (TraySlot& t : st.tray) t = dealOne(setup, st.rng);
  return st;
}

TrayDeal dealTray(const GameSetup& setup, GameState& st) {
  TrayDeal deal;
  std::array<int, 3>& from = deal.from;
  // -1 marks a slot that had no piece to begin with; compact rewrites the whole list when pieces
  // move.
  for (int s = 0; s < 3; ++s)
    if (st.tray[size_t(s)].empty()) from[size_t(s)] = -1;
  if (!setup.dealing) return deal;
  // Closes gaps to the left and keeps the order. With pieces in slots 0 and 2, the second moves to
  // slot 1, from becomes {0, 2, -1} and slot 2 is free for the deal.
  auto compact = [&] {
    std::array<TraySlot, 3> packed{};
    std::array<int, 3> packedFrom{-1, -1, -1};
    int k = 0;
    for (int s = 0; s < 3; ++s)
      if (!st.tray[size_t(s)].empty()) {
        packed[size_t(k)] = st.tray[size_t(s)];
        packedFrom[size_t(k)] = s;
        ++k;
      }
    st.tray = packed;
    from = packedFrom;
  };
  auto dealEmpty = [&] {
    for (int s = 0; s < 3; ++s)
      if (st.tray[size_t(s)].empty()) {
        st.tray[size_t(s)] = dealOne(setup, st.rng);
        deal.dealt[size_t(s)] = true;
      }
  };
  const int pieces = st.pieces();
  switch (setup.refill) {
    case Refill::AllEmpty:
      if (pieces == 0) dealEmpty();
      break;
    // Two pieces left means one was used, so the rest close up and one is dealt. With one piece or
    // three the tray stays as it is.
    case Refill::AnyUse:
      if (pieces == 0) {
        dealEmpty();
      } else if (pieces == 2) {
        compact();
        dealEmpty();
      }
      break;
    case Refill::Always:
      compact();
      dealEmpty();
      break;
  }
  return deal;
}

// Unlike dealTray this ignores the refill rule and moves no piece: empty slots are filled where
// they are.
TrayDeal fillTray(const GameSetup& setup, GameState& st) {
  TrayDeal deal;
  for (int s = 0; s < 3; ++s)
    if (st.tray[size_t(s)].empty()) {
      deal.from[size_t(s)] = -1;
      if (!setup.dealing) continue;
      st.tray[size_t(s)] = dealOne(setup, st.rng);
      deal.dealt[size_t(s)] = true;
    }
  return deal;
}

StepResult drop(const GameSetup& setup, const GameState& state, int slot, int row, int col) {
  const Shape* shape = shapeIn(setup, state, slot);
  // The null test has to come before canPlace, which is passed the dereferenced shape.
  if (state.over || !shape || !canPlace(state.board, *shape, row, col)) return refused(state);
  StepResult r{state, {}};
  GameState& st = r.state;
  MoveEvents& ev = r.events;
  ev.accepted = true;
  ev.slot = slot;
  st.undo = undoPoint(state);

  ev.gem = gemOf(setup, state.tray[size_t(slot)]);
  // The cells are gathered before placeShape fills them; afterwards none of them would read as
  // empty.
  for (const Offset& o : shape->cells) {
    const Cell c{row + o.row, col + o.col};
    if (st.board.isEmptyCell(c.row, c.col) && std::find(ev.filled.begin(), ev.filled.end(), c) == ev.filled.end())
      ev.filled.push_back(c);
  }
  placeShape(st.board, *shape, row, col, ev.gem);
  // One point a cell: a piece of five cells adds 5, before any line points.
  ev.piecePoints = int(shape->cells.size());
  st.score = addPoints(st.score, ev.piecePoints);
  st.tray[size_t(slot)] = {};

  if (setup.boom) {
    st.bombCells.insert(st.bombCells.end(), ev.filled.begin(), ev.filled.end());
    ++st.placements;
    // Counted down before a new bomb is placed, so a fresh bomb keeps its full count until the
    // next drop.
    for (Bomb& b : st.bombs) b.counter = std::max(b.counter - 1, 0);
    ev.bombsCounted = !st.bombs.empty();
  }

  // Lines clear after the countdown but before the check for spent bombs, so a bomb that has just
  // reached 0 does not explode if a full line takes it.
  clearFullLines(setup, st, ev);
  if (setup.timed && !ev.lines.empty()) gainBar(st, int(ev.lines.size()));

  if (setup.boom) {
    const bool ranOut = std::any_of(st.bombs.begin(), st.bombs.end(), [](const Bomb& b) { return b.counter <= 0; });
    if (ranOut) {
      explode(st, ev);
      // explode has already ended the game, so no pieces are dealt and no verdict is needed.
      return r;
    }
    if (st.placements >= GameSetup::kBombEvery) {
      st.placements = 0;
      placeBomb(st, ev);
    }
  }

  // Dealing comes last so that the verdict judges the new pieces against the cleared board.
  const TrayDeal deal = dealTray(setup, st);
  ev.dealt = deal.dealt;
  ev.trayFrom = deal.from;
  settleVerdict(setup, st, ev);
  return r;
}

StepResult useBooster(const GameSetup& setup, const GameState& state, CellBooster kind, int row, int col) {
  if (state.over || !state.board.hasCell(row, col)) return refused(state);
  // The single-cell booster needs a gem under it, while a row or column is accepted from any
  // existing cell, even an empty one.
  if (kind == CellBooster::Bomb && !state.board.isFilled(row, col)) return refused(state);
  StepResult r{state, {}};
  GameState& st = r.state;
  MoveEvents& ev = r.events;
  ev.accepted = true;
  st.undo = undoPoint(state);
  std::vector<Cell> cells;
  if (kind == CellBooster::Bomb) {
    cells.push_back({row, col});
  } else {
    for (Cell c : state.board.cells())
      if (kind == CellBooster::Row ? c.row == row : c.col == col) cells.push_back(c);
  }
  for (Cell c : cells) emptyCell(st, ev, c);
  // Emptying cells cannot complete a line and uses no piece, so only the verdict is left to do.
  settleVerdict(setup, st, ev);
  return r;
}

StepResult undo(const GameSetup& setup, const GameState& state) {
  if (state.over || !state.undo) return refused(state);
  StepResult r{*state.undo, {}};
  r.state.undo.reset();
  // The draws go on from where they are: taking a move back deals nothing again.
  r.state.rng = state.rng;
  // The time bar goes back to where the undone move found it, but a full
  // bar's collapse stays spent: a full bar would only collapse again.
  if (barFull(r.state)) {
    r.state.timeFill = state.timeFill;
    r.state.timeIdleMs = state.timeIdleMs;
  }
  // Taken from the present state, like the generator, so an undo cannot give a used chance back.
  r.state.secondChanceUsed = state.secondChanceUsed;
  r.events.accepted = true;
  // Only fits is read from the verdict; an undo does not end the game itself.
  r.events.fits = judgeTray(setup, r.state).fits;
  return r;
}

StepResult collapse(const GameSetup& setup, const GameState& state) {
  if (state.over || state.board.isHex()) return refused(state);
  StepResult r{state, {}};
  GameState& st = r.state;
  MoveEvents& ev = r.events;
  ev.accepted = true;
  st.undo = undoPoint(state);
  ev.collapsedFrom = state.board;
  st.board = collapseColumns(state.board);
  st.timeFill = 0;
  // Fallen gems can complete lines, so they are looked for after the collapse. Their points count,
  // but the bar is not raised and stays at 0.
  clearFullLines(setup, st, ev);
  settleVerdict(setup, st, ev);
  return r;
}

StepResult bang(const GameSetup&, const GameState& state) {
  if (state.over || state.bombs.empty()) return refused(state);
  StepResult r{state, {}};
  r.events.accepted = true;
  // No undo point is made, because explode ends the game and undo refuses a finished one.
  explode(r.state, r.events);
  return r;
}

StepResult secondChance(const GameSetup& setup, const GameState& state) {
  StepResult r{state, {}};
  GameState& st = r.state;
  MoveEvents& ev = r.events;
  ev.accepted = true;
  // Without an undo point, nothing played before the second chance can be taken back.
  st.undo.reset();
  st.over = false;
  st.secondChanceUsed = true;
  st.placements = 0;
  // The bombs go first while their gems stay on the board, so emptyCell below finds none and lists
  // no cell twice.
  for (const Bomb& b : st.bombs) ev.bombsRemoved.push_back(b.cell);
  st.bombs.clear();
  std::vector<Cell> filled;
  for (Cell c : st.board.cells())
    if (st.board.isFilled(c.row, c.col)) filled.push_back(c);
  // A board with fewer filled cells keeps all its gems, and no draws are spent on clearing.
  if (int(filled.size()) >= GameSetup::kSecondChanceFilled)
    for (int i = 0; i < GameSetup::kSecondChanceCleared && !filled.empty(); ++i) {
      const size_t k = size_t(st.rng.below(int(filled.size())));
      const Cell c = filled[k];
      // Taken out of the draw, so every pick is a different cell.
      filled.erase(filled.begin() + std::ptrdiff_t(k));
      emptyCell(st, ev, c);
    }
  for (int s = 0; s < 3; ++s) {
    // All three slots are dealt anew, including those that still hold a piece.
    st.tray[size_t(s)] = dealOne(setup, st.rng);
    ev.dealt[size_t(s)] = true;
  }
  // This can end the game again at once, if none of the new pieces fits.
  settleVerdict(setup, st, ev);
  return r;
}

}  // namespace varnel
