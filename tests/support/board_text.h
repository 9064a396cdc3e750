#pragma once
// Boards drawn as text for tests: one string per row, '#' a filled cell,
// '.' an empty cell, '-' a position without a cell.
#include <initializer_list>
#include <string_view>
#include <vector>

#include "rules/board_model.h"

namespace varnel::testing_support {

inline BoardModel boardFromText(std::initializer_list<std::string_view> rows, bool hexagonal = false) {
  int width = 0;
  std::vector<Cell> cells;
  int r = 0;
  for (std::string_view row : rows) {
    width = std::max(width, static_cast<int>(row.size()));
    for (int c = 0; c < static_cast<int>(row.size()); ++c) {
      if (row[c] != '-') cells.push_back({r, c});
    }
    ++r;
  }
  BoardModel board = BoardModel::fromCells(static_cast<int>(rows.size()), width, cells, hexagonal);
  r = 0;
  for (std::string_view row : rows) {
    for (int c = 0; c < static_cast<int>(row.size()); ++c) {
      if (row[c] == '#') board.setGem(r, c, 1);
    }
    ++r;
  }
  return board;
}

// The hexagonal board with the cells of the text filled; text positions
// outside the hexagon are ignored.
inline BoardModel hexFromText(std::initializer_list<std::string_view> rows) {
  BoardModel board = BoardModel::hex();
  int r = 0;
  for (std::string_view row : rows) {
    for (int c = 0; c < static_cast<int>(row.size()); ++c) {
      if (row[c] == '#') board.setGem(r, c, 1);
    }
    ++r;
  }
  return board;
}

}  // namespace varnel::testing_support
