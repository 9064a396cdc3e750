#include "rules/rules.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <optional>
#include <utility>

namespace varnel {

namespace {

// Shapes built by hand may skip prepare(); work from a fresh copy then.
// Prepared shapes (every catalogue shape) pay nothing for this.
class FootprintOf {
 public:
  FootprintOf(const FootprintOf&) = delete;
  FootprintOf& operator=(const FootprintOf&) = delete;
  explicit FootprintOf(const Shape& shape) {
    if (shape.prepared()) {
      fp_ = &shape.footprint;
      return;
    }
    Shape copy;
    copy.cells = shape.cells;
    copy.prepare();
    scratch_ = std::move(copy.footprint);
    fp_ = &*scratch_;
  }
  const ShapeFootprint& operator*() const { return *fp_; }
  const ShapeFootprint* operator->() const { return fp_; }

 private:
  const ShapeFootprint* fp_ = nullptr;
  std::optional<ShapeFootprint> scratch_;
};

// Box corner of a piece anchored at (row, col), or false when part of the
// piece would leave the 16 x 16 grid.
bool cornerFor(const ShapeFootprint& fp, int row, int col, int& top, int& left) {
  if (!fp.valid || !GridBits::inGrid(row, col)) return false;
  top = row + fp.minRow;
  left = col + fp.minCol;
  return top >= 0 && left >= 0 && top + fp.height <= GridBits::kSide && left + fp.width <= GridBits::kStride;
}

}  // namespace

bool canPlace(const BoardModel& board, const Shape& shape, int row, int col) {
  const FootprintOf footprint(shape);
  const ShapeFootprint& fp = *footprint;
  int top = 0, left = 0;
  if (!cornerFor(fp, row, col, top, left)) return false;
  const GridBits empty = board.emptyBits();
  for (int i = 0; i < fp.height; ++i) {
    const unsigned free = static_cast<unsigned>(empty.row(top + i)) >> left;
    if ((free & fp.rowBits[i]) != fp.rowBits[i]) return false;
  }
  return true;
}

std::vector<Cell> cellsCovered(const Shape& shape, int row, int col) {
  std::vector<Cell> cells;
  cells.reserve(shape.cells.size());
  for (const Offset& o : shape.cells) cells.push_back({row + o.row, col + o.col});
  return cells;
}

GridBits coveredBits(const Shape& shape, int row, int col) {
  const FootprintOf footprint(shape);
  const ShapeFootprint& fp = *footprint;
  int top = 0, left = 0;
  if (!cornerFor(fp, row, col, top, left)) return {};
  return fp.mask.shiftedUp(GridBits::index(top, left));
}

int placeShape(BoardModel& board, const Shape& shape, int row, int col, int gemId) {
  int filled = 0;
  for (const Offset& o : shape.cells) {
    const int r = row + o.row, c = col + o.col;
    if (!board.isEmptyCell(r, c)) continue;
    board.fill(r, c, gemId);
    ++filled;
  }
  return filled;
}

// ---- Lines -----------------------------------------------------------------

namespace {

LineSet::Candidate walkCandidate(const BoardModel& board, const RowColumnData& walk, LineKind kind) {
  LineSet::Candidate cand{kind, {}, {}};
  // A valid walk crosses the grid in at most 32 steps; the cap only guards
  // against data that would never reach its bounds.
  constexpr int kMaxSteps = 4 * GridBits::kSide;
  long long r = walk.RowStartIndex, c = walk.columnStartIndex;
  for (int step = 0; step < kMaxSteps && r <= walk.rowLastElement && c <= walk.columnLastElement; ++step) {
    if (board.hasCell(static_cast<int>(r), static_cast<int>(c))) {
      cand.cells.push_back({static_cast<int>(r), static_cast<int>(c)});
      cand.mask.set(GridBits::index(static_cast<int>(r), static_cast<int>(c)));
    }
    // Past the grid in the direction of travel no cell can come again.
    const bool leftRows = (r >= GridBits::kSide && walk.AddtoRow >= 0) || (r < 0 && walk.AddtoRow <= 0);
    const bool leftCols = (c >= GridBits::kStride && walk.AddtoColumn >= 0) || (c < 0 && walk.AddtoColumn <= 0);
    if (leftRows || leftCols || (walk.AddtoRow == 0 && walk.AddtoColumn == 0)) break;
    r += walk.AddtoRow;
    c += walk.AddtoColumn;
  }
  return cand;
}

}  // namespace

LineSet LineSet::forBoard(const BoardModel& board, const std::vector<RowColumnData>& family1,
                          const std::vector<RowColumnData>& family2) {
  LineSet set;
  auto keep = [&set](Candidate&& cand) {
    if (cand.cells.empty()) return;
    set.masks_.push_back(cand.mask);
    set.candidates_.push_back(std::move(cand));
  };
  for (int r = 0; r < board.rows(); ++r) {
    Candidate cand{LineKind::Row, {}, {}};
    for (int c = 0; c < board.cols(); ++c) {
      if (!board.hasCell(r, c)) continue;
      cand.cells.push_back({r, c});
      cand.mask.set(GridBits::index(r, c));
    }
    keep(std::move(cand));
  }
  if (!board.isHex()) {
    for (int c = 0; c < board.cols(); ++c) {
      Candidate cand{LineKind::Column, {}, {}};
      for (int r = 0; r < board.rows(); ++r) {
        if (!board.hasCell(r, c)) continue;
        cand.cells.push_back({r, c});
        cand.mask.set(GridBits::index(r, c));
      }
      keep(std::move(cand));
    }
    if (board.cellCount() == board.rows() * board.cols()) {
      set.rectRows_ = board.rows();
      set.rectCols_ = board.cols();
    }
  } else {
    for (const RowColumnData& walk : family1) keep(walkCandidate(board, walk, LineKind::Walk1));
    for (const RowColumnData& walk : family2) keep(walkCandidate(board, walk, LineKind::Walk2));
  }
  return set;
}

namespace {
void countKind(LineCounts& counts, LineKind kind) {
  switch (kind) {
    case LineKind::Row: ++counts.rows; break;
    case LineKind::Column: ++counts.columns; break;
    case LineKind::Walk1: ++counts.walks1; break;
    case LineKind::Walk2: ++counts.walks2; break;
  }
}
}  // namespace

std::vector<Line> findLines(const BoardModel& board, const LineSet& lines) {
  std::vector<Line> found;
  const GridBits& filled = board.filledBits();
  for (const LineSet::Candidate& cand : lines.candidates()) {
    if (filled.contains(cand.mask)) found.push_back({cand.kind, cand.cells});
  }
  return found;
}

std::vector<Line> findLines(const BoardModel& board, const std::vector<RowColumnData>& family1,
                            const std::vector<RowColumnData>& family2) {
  return findLines(board, LineSet::forBoard(board, family1, family2));
}

int clearLines(BoardModel& board, const std::vector<Line>& lines) {
  int emptied = 0;
  for (const Line& line : lines) {
    for (const Cell& cell : line.cells) {
      if (!board.isFilled(cell.row, cell.col)) continue;
      board.clearCell(cell.row, cell.col);
      ++emptied;
    }
  }
  return emptied;
}

LineCounts countLines(const std::vector<Line>& lines) {
  LineCounts counts;
  for (const Line& line : lines) countKind(counts, line.kind);
  return counts;
}

LineCounts countFullLines(const BoardModel& board, const LineSet& lines) {
  LineCounts counts;
  const GridBits& filled = board.filledBits();
  for (const LineSet::Candidate& cand : lines.candidates()) {
    if (filled.contains(cand.mask)) countKind(counts, cand.kind);
  }
  return counts;
}

GridBits fullLineCells(const LineSet& lines, const GridBits& occupied) {
  GridBits lit;
  if (const int rows = lines.rectangleRows()) {
    // A whole rectangle: its full rows, and its full columns as the rows' AND.
    const std::uint16_t whole = static_cast<std::uint16_t>((1u << lines.rectangleCols()) - 1);
    std::uint16_t columns = whole;
    for (int r = 0; r < rows; ++r) {
      const std::uint16_t row = occupied.row(r) & whole;
      columns &= row;
      if (row == whole) lit.setRow(r, whole);
    }
    if (columns)
      for (int r = 0; r < rows; ++r) lit.setRow(r, lit.row(r) | columns);
    return lit;
  }
  for (const GridBits& mask : lines.masks()) {
    if (occupied.contains(mask)) lit |= mask;
  }
  return lit;
}

bool alongGridAxis(const LineSet::Candidate& line) {
  if (line.cells.empty()) return false;
  const Cell first = line.cells.front();
  auto sameRow = [&](Cell c) { return c.row == first.row; };
  auto sameColumn = [&](Cell c) { return c.col == first.col; };
  return std::all_of(line.cells.begin(), line.cells.end(), sameRow) ||
         std::all_of(line.cells.begin(), line.cells.end(), sameColumn);
}

GridBits fullGridLineCells(const LineSet& lines, const GridBits& occupied) {
  GridBits lit;
  for (const LineSet::Candidate& cand : lines.candidates())
    if (alongGridAxis(cand) && occupied.contains(cand.mask)) lit |= cand.mask;
  return lit;
}

// ---- Fit test --------------------------------------------------------------

namespace {

// The box corners in grid rows 4k to 4k + 3 (one word of the grid) where the
// piece fits `empty`: each of the piece's cells, as a shift of the empty
// cells, rules corners out, four rows at a time, and the block stops as soon
// as none is left. A shift that carries a row's last columns into the next
// row's first ones only reaches corners the box's width rules out anyway.
// The empty cells as the grid's words with two empty ones after them (a
// shift reads past the last row without a test), and the last row with an
// empty cell: worked out once for the tray's three pieces.
struct EmptyWords {
  std::array<std::uint64_t, 6> w{};
  int lastRow = -1;
  explicit EmptyWords(const GridBits& bits) {
    for (std::size_t i = 0; i < 4; ++i) w[i] = bits.words()[i];
    const int last = bits.highest();
    lastRow = last < 0 ? -1 : last / GridBits::kStride;
  }
};

std::uint64_t cornersInBlock(const EmptyWords& empty, const ShapeFootprint& fp, int block) {
  const std::uint64_t cols = (std::uint64_t{1} << (GridBits::kStride - fp.width + 1)) - 1;
  std::uint64_t ok = cols * 0x0001000100010001ull;
  for (const int shift : fp.shifts) {
    const std::size_t word = std::size_t(block + shift / 64);
    const int bits = shift % 64;
    // The high word's part, shifted in two steps so that bits == 0 takes none of it.
    ok &= (empty.w[word] >> bits) | ((empty.w[word + 1] << 1) << (63 - bits));
    if (!ok) break;
  }
  return ok;
}

// Blocks of four rows a corner can take: the piece's box below the last row
// with an empty cell holds none.
int cornerBlocks(const EmptyWords& empty, const ShapeFootprint& fp) {
  const int rows = empty.lastRow + 1 - fp.height + 1;
  return rows <= 0 ? 0 : (rows + 3) / 4;
}

GridBits fitCorners(const GridBits& emptyBits, const ShapeFootprint& fp) {
  GridBits corners;
  if (!fp.valid) return corners;
  const EmptyWords empty(emptyBits);
  for (int block = 0, blocks = cornerBlocks(empty, fp); block < blocks; ++block) {
    const std::uint64_t ok = cornersInBlock(empty, fp, block);
    for (int r = 0; r < 4; ++r) corners.setRow(4 * block + r, static_cast<std::uint16_t>(ok >> (16 * r)));
  }
  return corners;
}

// The first corner in row-major order (false: none), four rows at a time.
bool firstCorner(const EmptyWords& empty, const ShapeFootprint& fp, int& top, int& left) {
  if (!fp.valid) return false;
  for (int block = 0, blocks = cornerBlocks(empty, fp); block < blocks; ++block)
    if (const std::uint64_t ok = cornersInBlock(empty, fp, block)) {
      const int bit = 64 * block + std::countr_zero(ok);
      top = bit / GridBits::kStride;
      left = bit % GridBits::kStride;
      return true;
    }
  return false;
}

// Whether the piece fits anywhere, row by row: a yes/no on a board that is
// mostly open comes from its first rows, where a row of cells a step costs
// least.
bool fitsSomewhere(const GridBits& empty, const ShapeFootprint& fp) {
  if (!fp.valid) return false;
  const int last = empty.highest();
  const int rows = last < 0 ? 0 : last / GridBits::kStride + 1 - fp.height + 1;
  for (int top = 0; top < rows; ++top) {
    unsigned ok = (1u << (GridBits::kStride - fp.width + 1)) - 1;
    for (const int shift : fp.shifts) {
      ok &= unsigned(empty.row(top + shift / GridBits::kStride)) >> (shift % GridBits::kStride);
      if (!ok) break;
    }
    if (ok) return true;
  }
  return false;
}

}  // namespace

GridBits fitAnchors(const BoardModel& board, const Shape& shape) {
  const FootprintOf footprint(shape);
  const ShapeFootprint& fp = *footprint;
  const GridBits corners = fitCorners(board.emptyBits(), fp);
  return corners.none() ? corners : corners.shiftedUp(fp.anchorShift);
}

bool fitsAnywhere(const BoardModel& board, const Shape& shape) {
  return fitsSomewhere(board.emptyBits(), *FootprintOf(shape));
}

std::optional<Cell> firstFit(const BoardModel& board, const Shape& shape) {
  const FootprintOf footprint(shape);
  int top = 0, left = 0;
  if (!firstCorner(EmptyWords(board.emptyBits()), *footprint, top, left)) return std::nullopt;
  return Cell{top - footprint->minRow, left - footprint->minCol};
}

TrayFit trayFit(const BoardModel& board, const std::array<const Shape*, 3>& tray) {
  TrayFit result;
  const GridBits empty = board.emptyBits();
  for (std::size_t i = 0; i < tray.size(); ++i) {
    if (!tray[i]) continue;
    ++result.pieces;
    result.fits[i] = fitsSomewhere(empty, *FootprintOf(*tray[i]));
    result.any = result.any || result.fits[i];
  }
  return result;
}

FitTestResult fitTest(const BoardModel& board, const std::array<TrayPiece, 3>& tray) {
  FitTestResult result;
  for (const TrayPiece& piece : tray) result.pieces += piece.shape ? 1 : 0;
  if (result.pieces == 0) return result;
  const GridBits empty = board.emptyBits();
  bool any = false;
  for (std::size_t i = 0; i < tray.size(); ++i) {
    if (!tray[i].shape) continue;
    if (!tray[i].ready) {
      result.stopped = true;
      return result;
    }
    result.examined[i] = true;
    result.fits[i] = fitsSomewhere(empty, *FootprintOf(*tray[i].shape));
    any = any || result.fits[i];
  }
  result.gameOver = !any;
  return result;
}

// ---- Gems ------------------------------------------------------------------

namespace {
constexpr std::string_view kHex = "Hex";
constexpr std::array<std::string_view, 6> kNames{"GemBlue", "GemDark", "GemGreen", "GemPink", "GemYellow", "GemRed"};
}  // namespace

int gemIdFromSpriteName(std::string_view name) {
  if (name.size() > kHex.size() && name.substr(name.size() - kHex.size()) == kHex) {
    name.remove_suffix(kHex.size());
  }
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (name == kNames[i]) return static_cast<int>(i) + 1;
  }
  return 0;
}

std::string gemSpriteName(int gemId, bool hex) {
  if (gemId < 1 || gemId > static_cast<int>(kNames.size())) return {};
  std::string name(kNames[static_cast<std::size_t>(gemId) - 1]);
  if (hex) name += kHex;
  return name;
}

// ---- The time mode's collapse ----------------------------------------------

std::vector<ColumnFall> columnFalls(const BoardModel& board) {
  std::vector<ColumnFall> falls(size_t(std::max(0, board.cols())));
  for (int c = 0; c < board.cols(); ++c)
    for (int r = 0; r < board.rows(); ++r)
      if (board.isFilled(r, c)) {
        ++falls[size_t(c)].count;
        falls[size_t(c)].lowestRow = r;
      }
  return falls;
}

BoardModel collapseColumns(const BoardModel& board) {
  BoardModel out = board;
  const std::vector<ColumnFall> falls = columnFalls(board);
  for (int c = 0; c < board.cols(); ++c) {
    const ColumnFall& f = falls[size_t(c)];
    const int gem = f.count > 0 ? board.gemAt(f.lowestRow, c) : 0;
    for (int r = 0; r < board.rows(); ++r) out.clearCell(r, c);
    for (int r = board.rows() - 1, left = f.count; r >= 0 && left > 0; --r, --left) out.fill(r, c, gem);
  }
  return out;
}

namespace {

// Where a step may go, in the order it prefers them: one cell for the
// square board and for left and right, two diagonals for up and down on the
// hexagon.
std::array<std::optional<Cell>, 2> stepChoices(const BoardModel& board, Cell from, CursorMove move) {
  const int r = from.row, c = from.col;
  switch (move) {
    case CursorMove::Left: return {Cell{r, c - 1}, std::nullopt};
    case CursorMove::Right: return {Cell{r, c + 1}, std::nullopt};
    case CursorMove::Up:
    case CursorMove::Down: break;
  }
  const bool up = move == CursorMove::Up;
  if (!board.isHex()) return {Cell{up ? r - 1 : r + 1, c}, std::nullopt};
  // Row r's neighbours: up-left (r-1, c-1), up-right (r-1, c), down-left
  // (r+1, c), down-right (r+1, c+1). Between rows k-1 and k the step leans
  // left going up when k is even, so up then down comes back.
  const int row = up ? r - 1 : r + 1;
  const bool evenPair = (up ? r : row) % 2 == 0;
  // Columns of the neighbour towards the left and the right of the screen.
  const int left = up ? c - 1 : c, right = up ? c : c + 1;
  const bool leanLeft = up ? evenPair : !evenPair;
  return {Cell{row, leanLeft ? left : right}, Cell{row, leanLeft ? right : left}};
}

}  // namespace

Cell cursorStep(const BoardModel& board, Cell from, CursorMove move) {
  for (const std::optional<Cell>& to : stepChoices(board, from, move))
    if (to && board.hasCell(to->row, to->col)) return *to;
  return from;
}

bool liesOnBoard(const BoardModel& board, const Shape& shape, Cell anchor) {
  if (!board.hasCell(anchor.row, anchor.col)) return false;
  for (Offset o : shape.cells)
    if (!board.hasCell(anchor.row + o.row, anchor.col + o.col)) return false;
  return true;
}

Cell cursorStep(const BoardModel& board, const Shape& shape, Cell from, CursorMove move) {
  for (const std::optional<Cell>& to : stepChoices(board, from, move))
    if (to && liesOnBoard(board, shape, *to)) return *to;
  return from;
}

Cell cursorOnBoard(const BoardModel& board, const Shape& shape, Cell want) {
  if (liesOnBoard(board, shape, want)) return want;
  std::optional<Cell> best;
  int bestDistance = 0;
  for (Cell c : board.cells()) {
    if (!liesOnBoard(board, shape, c)) continue;
    const int d = std::abs(c.row - want.row) + std::abs(c.col - want.col);
    if (!best || d < bestDistance) {
      best = c;
      bestDistance = d;
    }
  }
  return best.value_or(want);
}

}  // namespace varnel
