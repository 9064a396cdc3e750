#include "board/preview_lines.h"

namespace varnel {

using namespace hexrows;

std::vector<PreviewLine> squarePreviewLines(int rows, int cols, int listSize) {
  std::vector<PreviewLine> lines;
  lines.reserve(std::size_t(rows) * 2);
  auto keep = [listSize](PreviewLine& line, int position) {
    if (position >= 0 && position < listSize) line.positions.push_back(position);
  };
  for (int j = 0; j < rows; ++j) {
    PreviewLine column{PreviewFamily::Column, {}};
    for (int k = 0; k < cols; ++k) keep(column, j + k * cols);
    lines.push_back(std::move(column));
    PreviewLine row{PreviewFamily::Row, {}};
    for (int k = 0; k < cols; ++k) keep(row, j * cols + k);
    lines.push_back(std::move(row));
  }
  return lines;
}

std::vector<PreviewLine> hexPreviewLines() {
  std::vector<PreviewLine> lines;
  lines.reserve(27);
  for (int r = 0; r < kRows; ++r) {
    PreviewLine row{PreviewFamily::Row, {}};
    for (int p = 0; p < kRowLength[r]; ++p) row.positions.push_back(kRowStart[r] + p);
    lines.push_back(std::move(row));
  }

  // First family: one place to the right per row above the middle row, the
  // same place below it. The two step rules reach the same cells from lines
  // that start in row 0 and lines that start at the first cell of a row.
  for (int p = 1; p <= 4; ++p) {
    PreviewLine line{PreviewFamily::Diagonal1, {}};
    int position = p;
    for (int r = 0; r <= 8 - p; ++r) {
      line.positions.push_back(position);
      if (r < 8 - p) position += kRowLength[r + 1] + kStepB[r + 1];
    }
    lines.push_back(std::move(line));
  }
  for (int first = 4; first >= 0; --first) {
    PreviewLine line{PreviewFamily::Diagonal1, {}};
    int position = kRowStart[first];
    for (int r = first; r < kRows; ++r) {
      line.positions.push_back(position);
      if (r < kRows - 1) position += kRowLength[r] + kStepA[r];
    }
    lines.push_back(std::move(line));
  }

  // Second family: the same place above the middle row, one place to the
  // left below it.
  for (int j = 0; j < kRows; ++j) {
    PreviewLine line{PreviewFamily::Diagonal2, {}};
    int r = j < 5 ? 0 : j - 4;
    int p = j < 5 ? j : kRowLength[r] - 1;
    for (int k = 0; k < kRowLength[j]; ++k) {
      line.positions.push_back(kRowStart[r] + p);
      if (r >= 4) --p;
      ++r;
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<const PreviewLine*> completeLines(const std::vector<PreviewLine>& lines,
                                              const std::vector<bool>& occupied) {
  std::vector<const PreviewLine*> complete;
  const int size = int(occupied.size());
  for (const PreviewLine& line : lines) {
    if (line.positions.empty()) continue;
    bool full = true;
    for (int position : line.positions) {
      if (position < 0 || position >= size || !occupied[std::size_t(position)]) {
        full = false;
        break;
      }
    }
    if (full) complete.push_back(&line);
  }
  return complete;
}

}  // namespace varnel
