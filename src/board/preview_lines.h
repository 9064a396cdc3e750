#pragma once
#include <array>
#include <vector>

namespace varnel {

// The hexagonal board as the line preview sees it: rows of 5..9 cells stored
// one after the other in the board's list. A cell is addressed by its row r
// and its place p within the row; its list position is kHexRowStart[r] + p.
namespace hexrows {
inline constexpr int kRows = 9;
inline constexpr std::array<int, kRows> kRowLength{5, 6, 7, 8, 9, 8, 7, 6, 5};
inline constexpr std::array<int, kRows> kRowStart{0, 5, 11, 18, 26, 35, 43, 50, 56};
// Extra steps of the first diagonal family: the lines that start in row 0
// add kRowLength[r + 1] + kStepB[r + 1], the ones that start at the first
// cell of a row add kRowLength[r] + kStepA[r] to go one row down.
inline constexpr std::array<int, kRows> kStepA{1, 1, 1, 1, 0, 0, 0, 0, 0};
inline constexpr std::array<int, kRows> kStepB{0, 0, 0, 0, 0, 1, 1, 1, 1};
inline constexpr int kCells = kRowStart[kRows - 1] + kRowLength[kRows - 1];
}  // namespace hexrows

enum class PreviewFamily {
  Row,
  Column,     // square boards
  Diagonal1,  // hexagonal board, first diagonal family
  Diagonal2,  // hexagonal board, second diagonal family
};

// One line the preview tests, as positions in the board's cell list.
struct PreviewLine {
  PreviewFamily family = PreviewFamily::Row;
  std::vector<int> positions;
};

// Square board of rows x cols stored row-major: for each j, column j then
// row j. Positions at or beyond listSize are left out.
std::vector<PreviewLine> squarePreviewLines(int rows, int cols, int listSize);

// The hexagonal board's 27 lines: the 9 rows, then the 9 lines of each
// diagonal family, walked with the tables above.
std::vector<PreviewLine> hexPreviewLines();

// The lines whose every position is below occupied.size() and occupied.
// A line without positions is never complete.
std::vector<const PreviewLine*> completeLines(const std::vector<PreviewLine>& lines,
                                              const std::vector<bool>& occupied);

}  // namespace varnel
