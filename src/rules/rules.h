#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/board_model.h"
#include "rules/grid_bits.h"
#include "rules/hex_layout.h"
#include "rules/shape.h"

namespace varnel {

// ---- Placement -------------------------------------------------------------

// The anchor cell (row, col) must exist and be empty, then every offset cell.
bool canPlace(const BoardModel& board, const Shape& shape, int row, int col);

// Cells a piece with its anchor on (row, col) covers, in offset order.
std::vector<Cell> cellsCovered(const Shape& shape, int row, int col);

// Grid bits of the anchor and the offset cells; empty when any of them lies
// outside the 16 x 16 grid.
GridBits coveredBits(const Shape& shape, int row, int col);

// Fills the offset cells with the gem (cells that are missing or already
// filled are skipped) and returns how many were filled. Call after canPlace.
// The move scores one point per offset (shape.cells.size()), not this count.
int placeShape(BoardModel& board, const Shape& shape, int row, int col, int gemId);

// ---- Lines -----------------------------------------------------------------

enum class LineKind {
  Row,     // a board row
  Column,  // a column of a square board
  Walk1,   // a walk of the first diagonal family (hexagonal board)
  Walk2,   // a walk of the second diagonal family (hexagonal board)
};

struct Line {
  LineKind kind = LineKind::Row;
  std::vector<Cell> cells;
};

// Every line the board could ever complete, with its cells in check order.
// Depends only on which cells exist; build it once per board.
class LineSet {
 public:
  struct Candidate {
    LineKind kind;
    GridBits mask;
    std::vector<Cell> cells;
  };

  LineSet() = default;
  // Rows, then columns on a square board or the two walk families on the
  // hexagonal one. Rows or walks that meet no cell are left out.
  static LineSet forBoard(const BoardModel& board, const std::vector<RowColumnData>& family1 = {},
                          const std::vector<RowColumnData>& family2 = {});
  static LineSet forBoard(const BoardModel& board, const HexLayout& layout) {
    return forBoard(board, layout.column1List, layout.column2List);
  }

  const std::vector<Candidate>& candidates() const { return candidates_; }
  // The candidates' masks alone, side by side, for the checks after each move.
  const std::vector<GridBits>& masks() const { return masks_; }
  std::size_t size() const { return candidates_.size(); }
  // A whole rectangle of cells, its rows and its columns the lines: its
  // rows and columns (else 0), for checks done a grid row at a time.
  int rectangleRows() const { return rectRows_; }
  int rectangleCols() const { return rectCols_; }

 private:
  std::vector<Candidate> candidates_;
  std::vector<GridBits> masks_;
  int rectRows_ = 0, rectCols_ = 0;
};

struct LineCounts {
  int rows = 0;
  int columns = 0;
  int walks1 = 0;
  int walks2 = 0;
  int total() const { return rows + columns + walks1 + walks2; }
  friend bool operator==(const LineCounts&, const LineCounts&) = default;
};

// Full lines in check order: rows first, then columns or walk family 1 then 2.
// A cell may be in several lines. `lines` must be built for this board's cells.
std::vector<Line> findLines(const BoardModel& board, const LineSet& lines);
std::vector<Line> findLines(const BoardModel& board, const std::vector<RowColumnData>& family1,
                            const std::vector<RowColumnData>& family2);

LineCounts countLines(const std::vector<Line>& lines);
// Same counts as countLines(findLines(...)) without building the lines.
LineCounts countFullLines(const BoardModel& board, const LineSet& lines);

// Union of the cells of every line that is full when `occupied` is taken as
// the filled cells (e.g. the board plus a piece's hint).
GridBits fullLineCells(const LineSet& lines, const GridBits& occupied);

// Whether a line keeps to one row or one column of the grid: every line of a
// square board; on the hexagonal board its rows and the walks that keep to a
// column, not the walks across the columns.
bool alongGridAxis(const LineSet::Candidate& line);
// fullLineCells of those lines only (the hint lights no diagonal).
GridBits fullGridLineCells(const LineSet& lines, const GridBits& occupied);

// Empties every cell of the lines; returns the number of cells emptied, so a
// cell where two lines cross counts once.
int clearLines(BoardModel& board, const std::vector<Line>& lines);

// Points for clearing n lines together: 5 n (n + 1); 0 for no line.
constexpr int linePoints(int n) { return n > 0 ? 5 * n * (n + 1) : 0; }

// ---- The time mode's collapse ----------------------------------------------

// One column of the collapse: how many of its cells are filled and the
// row of the lowest of them (-1 when none).
struct ColumnFall {
  int count = 0;
  int lowestRow = -1;
};
// Per column of the board, left to right.
std::vector<ColumnFall> columnFalls(const BoardModel& board);
// In every column the filled cells fall to the bottom rows and all take the
// gem of the column's lowest filled cell.
BoardModel collapseColumns(const BoardModel& board);

// ---- Fit test --------------------------------------------------------------

// Anchor positions (as grid bits) where the piece fits.
GridBits fitAnchors(const BoardModel& board, const Shape& shape);
bool fitsAnywhere(const BoardModel& board, const Shape& shape);
// First empty cell in row-major order where the piece fits.
std::optional<Cell> firstFit(const BoardModel& board, const Shape& shape);

struct TrayFit {
  std::array<bool, 3> fits{};
  bool any = false;
  int pieces = 0;  // slots holding a piece; with none there is no verdict
};
// Every piece of the tray tested; null entries are empty slots.
TrayFit trayFit(const BoardModel& board, const std::array<const Shape*, 3>& tray);

// One tray slot as the end-of-move test sees it. A piece created in this
// frame has not gathered its cell pictures yet (`ready` false) and cannot be
// tinted; the test stops there and the tray's delayed test takes over.
struct TrayPiece {
  const Shape* shape = nullptr;  // null: empty slot
  bool ready = true;
};

struct FitTestResult {
  std::array<bool, 3> examined{};  // tested: tint white when fits, grey otherwise
  std::array<bool, 3> fits{};
  int pieces = 0;         // slots holding a piece
  bool stopped = false;   // reached a piece that was not ready: no verdict
  bool gameOver = false;  // pieces present, all examined, none fits
};

// The end-of-move fit test: slots in order, stopping at the first piece that
// is not ready. An empty tray is never a game over.
FitTestResult fitTest(const BoardModel& board, const std::array<TrayPiece, 3>& tray);

// ---- Gems ------------------------------------------------------------------

// "GemBlue"/"GemBlueHex" 1, Dark 2, Green 3, Pink 4, Yellow 5, Red 6, else 0.
int gemIdFromSpriteName(std::string_view spriteName);
// The picture of gem id 1..6, with "Hex" appended for the hexagonal board;
// empty for any other id.
std::string gemSpriteName(int gemId, bool hex);

// ---- The keyboard cursor -----------------------------------------------------

enum class CursorMove { Left, Right, Up, Down };

// The cell a cursor on `from` moves to, or `from` at the board's edge. Left
// and right follow the row. On the hexagonal board (row r drawn shifted half
// a cell left of row r - 1) up and down take the diagonal neighbour that keeps
// the cursor under the same place when pressed again, zigzagging between the
// two diagonals; at the edge where that neighbour is missing they take the
// other one.
Cell cursorStep(const BoardModel& board, Cell from, CursorMove move);

// A held piece's anchor may stand where the anchor and every cell of the
// piece lie on the board (filled or not).
bool liesOnBoard(const BoardModel& board, const Shape& shape, Cell anchor);
// The anchor of a held piece moved as cursorStep moves a cell, to where the
// whole piece still lies on the board; at the edge it stays.
Cell cursorStep(const BoardModel& board, const Shape& shape, Cell from, CursorMove move);
// `want` when the piece lies on the board there, else the nearest anchor
// where it does (fewest rows and columns away, the upper left first).
Cell cursorOnBoard(const BoardModel& board, const Shape& shape, Cell want);

}  // namespace varnel
