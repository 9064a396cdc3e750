// The rule core beside plain references carried here, measured in the same
// run:
//  - random games (a random piece of the catalogue at the first anchor where
//    it fits, full lines cleared, until a piece fits nowhere) played with the
//    rule core's calls and with a plain 128-bit bitboard; both play the very
//    same games (the moves are compared);
//  - the fit test of a three-piece tray at every fill of the board, beside a
//    naive loop over every anchor that stops at the first fit;
//  - drop() (the whole step: undo point, events, refill, verdict) of a piece
//    that clears no line at every fill, beside the bare rule calls of such a
//    move, with the heap allocations a step makes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "rules/board_model.h"
#include "rules/game_setup.h"
#include "rules/game_state.h"
#include "rules/hex_layout.h"
#include "rules/rules.h"
#include "rules/shape.h"

// Heap allocations of this thread, for the steps' counts (every allocation
// of this program goes through these two).
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
thread_local long t_allocations = 0;
}
void* operator new(std::size_t n) {
  ++t_allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace varnel;

std::vector<Shape> catalogueOf(const char* file) {
  std::string error;
  auto shapes = loadCatalogue(std::filesystem::path(VARNEL_SOURCE_ASSETS) / "pieces" / file, &error);
  if (!shapes) {
    std::fprintf(stderr, "cannot load %s: %s\n", file, error.c_str());
    std::abort();
  }
  return *shapes;
}

// range(0): 8 or 10 for the square boards, 0 for the hexagonal one.
struct Board {
  BoardModel empty = BoardModel::square(8);
  LineSet lines;
  std::vector<Shape> shapes;
  explicit Board(int kind) {
    if (kind == 0) {
      empty = BoardModel::hex();
      std::string error;
      const auto layout = loadHexLayout(std::filesystem::path(VARNEL_SOURCE_ASSETS) / "boards" / "hex.xml", &error);
      if (!layout) {
        std::fprintf(stderr, "cannot load the hexagonal layout: %s\n", error.c_str());
        std::abort();
      }
      lines = LineSet::forBoard(empty, *layout);
      shapes = catalogueOf("hex.xml");
    } else {
      empty = BoardModel::square(kind);
      lines = LineSet::forBoard(empty);
      shapes = catalogueOf("square.xml");
    }
  }
};

// ---- The plain 128-bit bitboard ------------------------------------------

__extension__ typedef unsigned __int128 Bits;

// Cells as bits row * cols + col; per shape, every placement that stays on
// the board's cells, in the anchors' row-major order; the lines as masks.
struct Bitboard {
  int cols = 0;
  Bits cells = 0;
  std::vector<std::vector<Bits>> placements;
  std::vector<Bits> lines;
  explicit Bitboard(const Board& b) : cols(b.empty.cols()) {
    auto bit = [&](int r, int c) { return Bits(1) << (r * cols + c); };
    for (Cell c : b.empty.cells()) cells |= bit(c.row, c.col);
    for (const Shape& s : b.shapes) {
      std::vector<Bits> at;
      for (int r = 0; r < b.empty.rows(); ++r)
        for (int c = 0; c < cols; ++c) {
          Bits m = 0;
          bool on = true;
          for (const Offset& o : s.cells) {
            if (!b.empty.hasCell(r + o.row, c + o.col)) {
              on = false;
              break;
            }
            m |= bit(r + o.row, c + o.col);
          }
          if (on) at.push_back(m);
        }
      placements.push_back(std::move(at));
    }
    for (const auto& cand : b.lines.candidates()) {
      Bits m = 0;
      for (Cell c : cand.cells) m |= bit(c.row, c.col);
      lines.push_back(m);
    }
  }
  // Moves of one game.
  int play(std::mt19937& rng) const {
    Bits filled = 0;
    int moves = 0;
    for (;;) {
      const std::vector<Bits>& at = placements[rng() % placements.size()];
      auto fit = std::find_if(at.begin(), at.end(), [&](Bits m) { return (m & filled) == 0; });
      if (fit == at.end()) return moves;
      filled |= *fit;
      ++moves;
      Bits full = 0;
      for (Bits l : lines)
        if ((filled & l) == l) full |= l;
      filled &= ~full;
    }
  }
};

// ---- The same games with the rule core -----------------------------------

int playRuleCore(const Board& b, std::mt19937& rng) {
  BoardModel board = b.empty;
  int moves = 0;
  for (;;) {
    const Shape& s = b.shapes[rng() % b.shapes.size()];
    const std::optional<Cell> at = firstFit(board, s);
    if (!at) return moves;
    placeShape(board, s, at->row, at->col, 1);
    ++moves;
    board.clearCells(fullLineCells(b.lines, board.filledBits()));
  }
}

void BM_RandomGames_RuleCore(benchmark::State& state) {
  const Board b(int(state.range(0)));
  std::mt19937 rng(1);
  long moves = 0;
  for (auto _ : state) moves += playRuleCore(b, rng);
  state.counters["games_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["moves_per_game"] = double(moves) / double(state.iterations());
  // The same seed plays the same games on the bitboard.
  std::mt19937 check(1), again(1);
  const Bitboard bb(b);
  for (int g = 0; g < 200; ++g)
    if (playRuleCore(b, check) != bb.play(again)) state.SkipWithError("the bitboard played another game");
}
BENCHMARK(BM_RandomGames_RuleCore)->Arg(8)->Arg(10)->Arg(0)->ArgNames({"board"});

void BM_RandomGames_Bitboard128(benchmark::State& state) {
  const Board b(int(state.range(0)));
  const Bitboard bb(b);
  std::mt19937 rng(1);
  long moves = 0;
  for (auto _ : state) moves += bb.play(rng);
  state.counters["games_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["moves_per_game"] = double(moves) / double(state.iterations());
}
BENCHMARK(BM_RandomGames_Bitboard128)->Arg(8)->Arg(10)->Arg(0)->ArgNames({"board"});

// ---- The fit test at every fill ------------------------------------------

// The board with `percent` of its cells filled, at random from a fixed seed,
// and trays of three random pieces.
struct Filled {
  Board b;
  std::vector<BoardModel> boards;
  std::vector<std::array<TrayPiece, 3>> trays;
  Filled(int kind, int percent) : b(kind) {
    std::mt19937 rng(unsigned(percent) * 7919u + 13u);
    for (int i = 0; i < 64; ++i) {
      BoardModel board = b.empty;
      for (Cell c : board.cells())
        if (int(rng() % 100) < percent) board.setGem(c.row, c.col, 1);
      boards.push_back(board);
      trays.push_back({TrayPiece{&b.shapes[rng() % b.shapes.size()]}, TrayPiece{&b.shapes[rng() % b.shapes.size()]},
                       TrayPiece{&b.shapes[rng() % b.shapes.size()]}});
    }
  }
};

void BM_FitTest_ByFill(benchmark::State& state) {
  const Filled f(int(state.range(0)), int(state.range(1)));
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(fitTest(f.boards[i], f.trays[i]));
    i = (i + 1) % f.boards.size();
  }
}

// The naive loop: every anchor of every piece, cell by cell, until one fits.
bool naiveFits(const BoardModel& board, const Shape& s) {
  for (Cell a : board.cells()) {
    bool fits = true;
    for (const Offset& o : s.cells)
      if (!board.isEmptyCell(a.row + o.row, a.col + o.col)) {
        fits = false;
        break;
      }
    if (fits) return true;
  }
  return false;
}

void BM_FitTest_ByFill_NaiveLoop(benchmark::State& state) {
  const Filled f(int(state.range(0)), int(state.range(1)));
  std::size_t i = 0;
  for (auto _ : state) {
    const auto& tray = f.trays[i];
    bool any = false;
    for (const TrayPiece& p : tray) any = naiveFits(f.boards[i], *p.shape) || any;
    benchmark::DoNotOptimize(any);
    i = (i + 1) % f.boards.size();
  }
}

void fills(benchmark::internal::Benchmark* b) {
  b->ArgNames({"board", "fill"});
  for (int kind : {8, 10, 0})
    for (int percent : {0, 25, 50, 75, 90}) b->Args({kind, percent});
}
BENCHMARK(BM_FitTest_ByFill)->Apply(fills);
BENCHMARK(BM_FitTest_ByFill_NaiveLoop)->Apply(fills);

// ---- drop() beside the bare rule calls -----------------------------------

// Games of classic 8x8 whose boards are filled to `percent`, each with a
// move that fits and clears no line: a piece of the tray and its anchor.
struct Moves {
  GameSetup setup = setupFor(GameMode::classic, BoardKind::square8);
  std::vector<GameState> states;
  std::vector<std::array<int, 3>> moves;  // slot, row, col
  explicit Moves(int percent) {
    std::mt19937 rng(unsigned(percent) + 5u);
    for (std::uint64_t seed = 1; states.size() < 64 && seed < 100000; ++seed) {
      GameState st = newGame(setup, seed);
      for (Cell c : st.board.cells())
        if (int(rng() % 100) < percent) st.board.setGem(c.row, c.col, 1);
      if (!fullLineCells(setup.lines, st.board.filledBits()).none()) continue;
      bool found = false;
      for (int slot = 0; slot < 3 && !found; ++slot) {
        const Shape* s = shapeIn(setup, st, slot);
        if (!s) continue;
        for (Cell c : st.board.cells()) {
          if (!canPlace(st.board, *s, c.row, c.col)) continue;
          BoardModel after = st.board;
          placeShape(after, *s, c.row, c.col, 1);
          if (!fullLineCells(setup.lines, after.filledBits()).none()) continue;
          // A tray piece still fits after it, so the game goes on.
          states.push_back(st);
          moves.push_back({slot, c.row, c.col});
          found = true;
          break;
        }
      }
    }
  }
};

void BM_Drop_ByFill(benchmark::State& state) {
  const Moves m(int(state.range(0)));
  std::size_t i = 0;
  long allocations = 0;
  for (auto _ : state) {
    const long before = t_allocations;
    StepResult r = drop(m.setup, m.states[i], m.moves[i][0], m.moves[i][1], m.moves[i][2]);
    allocations += t_allocations - before;
    benchmark::DoNotOptimize(r.state.score);
    i = (i + 1) % m.states.size();
  }
  state.counters["allocations_per_step"] = double(allocations) / double(state.iterations());
}

// What such a move needs of the rules: the placement test, the placement
// on a copy of the board, the line check, the score and the tray's verdict.
void BM_Drop_ByFill_BareRuleCalls(benchmark::State& state) {
  const Moves m(int(state.range(0)));
  std::size_t i = 0;
  for (auto _ : state) {
    const GameState& st = m.states[i];
    const auto [slot, row, col] = m.moves[i];
    const Shape* s = shapeIn(m.setup, st, slot);
    BoardModel board = st.board;
    int score = st.score;
    if (canPlace(board, *s, row, col)) {
      score += placeShape(board, *s, row, col, 1);
      const GridBits full = fullLineCells(m.setup.lines, board.filledBits());
      benchmark::DoNotOptimize(full);
      std::array<TrayPiece, 3> tray{};
      for (int k = 0; k < 3; ++k)
        if (k != slot) tray[size_t(k)].shape = shapeIn(m.setup, st, k);
      benchmark::DoNotOptimize(fitTest(board, tray));
    }
    benchmark::DoNotOptimize(score);
    benchmark::DoNotOptimize(board);
    i = (i + 1) % m.states.size();
  }
}

void dropFills(benchmark::internal::Benchmark* b) {
  b->ArgNames({"fill"});
  for (int percent : {0, 25, 50, 75}) b->Args({percent});
}
BENCHMARK(BM_Drop_ByFill)->Apply(dropFills);
BENCHMARK(BM_Drop_ByFill_BareRuleCalls)->Apply(dropFills);

}  // namespace
