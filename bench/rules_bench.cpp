// Rule core speed: the end-of-move fit test of a full tray, the placement
// test and line detection after a placement, on the boards the game uses.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "rules/board_model.h"
#include "rules/hex_layout.h"
#include "rules/rules.h"
#include "rules/shape.h"

namespace {

using namespace varnel;

const std::filesystem::path kAssets = VARNEL_SOURCE_ASSETS;

std::vector<Shape> catalogue(const char* file) {
  std::string error;
  auto shapes = loadCatalogue(kAssets / "pieces" / file, &error);
  if (!shapes) {
    std::fprintf(stderr, "cannot load %s: %s\n", file, error.c_str());
    std::abort();
  }
  return *shapes;
}

const Shape& byName(const std::vector<Shape>& shapes, const char* name) {
  const int k = findShapeByName(shapes, name);
  if (k < 0) {
    std::fprintf(stderr, "no piece %s\n", name);
    std::abort();
  }
  return shapes[static_cast<std::size_t>(k)];
}

// Every cell filled with probability one half, from a fixed seed.
BoardModel halfFilled(BoardModel board, unsigned seed) {
  std::mt19937 rng(seed);
  for (Cell c : board.cells()) {
    if (rng() & 1u) board.setGem(c.row, c.col, 1);
  }
  return board;
}

struct Square10 {
  std::vector<Shape> shapes = catalogue("square.xml");
  BoardModel board = halfFilled(BoardModel::square(10), 7);
  // Large pieces search the whole board before giving up; the single stops
  // the early-out on an empty corner set from hiding the cost.
  std::array<TrayPiece, 3> tray{TrayPiece{&byName(shapes, "Square3")}, TrayPiece{&byName(shapes, "BarH5")},
                                TrayPiece{&byName(shapes, "BigCornerBR")}};
  std::array<TrayPiece, 3> smallTray{TrayPiece{&byName(shapes, "CornerTL")}, TrayPiece{&byName(shapes, "BarV2")},
                                     TrayPiece{&byName(shapes, "Single")}};
};

struct Hex {
  std::vector<Shape> shapes = catalogue("hex.xml");
  HexLayout layout = [] {
    std::string error;
    auto loaded = loadHexLayout(kAssets / "boards" / "hex.xml", &error);
    if (!loaded) {
      std::fprintf(stderr, "cannot load hex layout: %s\n", error.c_str());
      std::abort();
    }
    return *loaded;
  }();
  BoardModel board = halfFilled(BoardModel::hex(), 11);
  std::array<TrayPiece, 3> tray{TrayPiece{&byName(shapes, "HexFlower")}, TrayPiece{&byName(shapes, "HexBarDiag4")},
                                TrayPiece{&byName(shapes, "HexBendC")}};
};

const Square10& square10() {
  static const Square10 s;
  return s;
}
const Hex& hex() {
  static const Hex h;
  return h;
}

void BM_FitTest_Square10_HalfFilled_LargePieces(benchmark::State& state) {
  const Square10& s = square10();
  for (auto _ : state) {
    FitTestResult r = fitTest(s.board, s.tray);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_FitTest_Square10_HalfFilled_LargePieces);

void BM_FitTest_Square10_HalfFilled_SmallPieces(benchmark::State& state) {
  const Square10& s = square10();
  for (auto _ : state) {
    FitTestResult r = fitTest(s.board, s.smallTray);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_FitTest_Square10_HalfFilled_SmallPieces);

void BM_FitTest_Hex_HalfFilled(benchmark::State& state) {
  const Hex& h = hex();
  for (auto _ : state) {
    FitTestResult r = fitTest(h.board, h.tray);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_FitTest_Hex_HalfFilled);

void BM_CanPlace_Square10(benchmark::State& state) {
  const Square10& s = square10();
  const Shape& piece = *s.smallTray[0].shape;
  int at = 0;
  for (auto _ : state) {
    bool fits = canPlace(s.board, piece, at / 10, at % 10);
    benchmark::DoNotOptimize(fits);
    at = (at + 37) % 100;
  }
}
BENCHMARK(BM_CanPlace_Square10);

// A placement that completes a row and a column, then the check. Restoring
// the board is a plain copy of a few hundred bytes and stays in the loop,
// as pausing the timer would cost more than the work measured.
void BM_LinesAfterPlacement_Square10(benchmark::State& state) {
  BoardModel board = BoardModel::square(10);
  for (int i = 0; i < 10; ++i) {
    if (i != 4) board.setGem(4, i, 2);
    if (i != 4) board.setGem(i, 6, 2);
  }
  board.clearCell(4, 5);
  board.clearCell(4, 6);
  const Shape bar = Shape::make("Bar", 1, {{0, 0}, {0, 1}, {0, 2}});
  const LineSet lines = LineSet::forBoard(board);
  const BoardModel before = board;
  for (auto _ : state) {
    placeShape(board, bar, 4, 4, 3);
    std::vector<Line> found = findLines(board, lines);
    benchmark::DoNotOptimize(found);
    board = before;
  }
}
BENCHMARK(BM_LinesAfterPlacement_Square10);

// Counting only, as the preview and the fit logic use it: no allocation.
void BM_CountLines_Square10(benchmark::State& state) {
  BoardModel board = halfFilled(BoardModel::square(10), 3);
  for (int i = 0; i < 10; ++i) board.setGem(2, i, 1);
  const LineSet lines = LineSet::forBoard(board);
  for (auto _ : state) {
    LineCounts n = countFullLines(board, lines);
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_CountLines_Square10);

void BM_LinesAfterPlacement_Hex(benchmark::State& state) {
  const Hex& h = hex();
  BoardModel board = BoardModel::hex();
  const LineSet lines = LineSet::forBoard(board, h.layout);
  // Fill the row, the diagonal and the column through the centre, then
  // free the centre for a single.
  for (const auto& cand : lines.candidates()) {
    if (!cand.mask.test(GridBits::index(4, 4))) continue;
    for (Cell c : cand.cells) board.setGem(c.row, c.col, 1);
  }
  board.clearCell(4, 4);
  const Shape& single = byName(h.shapes, "HexSingle");
  const BoardModel before = board;
  for (auto _ : state) {
    placeShape(board, single, 4, 4, 3);
    std::vector<Line> found = findLines(board, lines);
    benchmark::DoNotOptimize(found);
    board = before;
  }
}
BENCHMARK(BM_LinesAfterPlacement_Hex);

void BM_PreviewCells_Hex(benchmark::State& state) {
  const Hex& h = hex();
  const LineSet lines = LineSet::forBoard(h.board, h.layout);
  const GridBits occupied = h.board.filledBits() | coveredBits(*h.tray[2].shape, 4, 4);
  for (auto _ : state) {
    GridBits lit = fullLineCells(lines, occupied);
    benchmark::DoNotOptimize(lit);
  }
}
BENCHMARK(BM_PreviewCells_Hex);

}  // namespace
