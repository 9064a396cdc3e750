#pragma once
#include <array>
#include <string>
#include <vector>

#include "rules/board_model.h"

namespace varnel {

// A cell of the hexagonal board that takes part in a step: X is the row, Y the column.
struct DictionaryData {
  int X = 0;
  int Y = 0;
};

// What finishes a step: the line check reports "row" or "column".
enum class HelpLine { Row, Column };

// One step of the guided first game.
struct HelpStep {
  const char* mode;   // "Verticle", "Horizontal", "Both"
  int pieceKind;      // index into the tray's catalogue
  Cell squareTarget;  // where the hand points on the square boards
  Cell hexTarget;     // and on the hexagonal board
  HelpLine finishedBy;
};

// The steps in order.
const std::array<HelpStep, 3>& helpSteps();
// Index of the step named `mode`, or -1.
int helpStepIndex(const std::string& mode);

// Square boards: one gem picture per position, row * 10 + column (100
// entries), "" for an empty cell. The 8x8 board uses the rows and columns it
// has, so each pattern is laid out to work on both sizes.
std::vector<std::string> squareHelpList(int step);
// Hexagonal board: one gem picture per position, row * 9 + column (81 entries).
std::vector<std::string> hexHelpList(int step);
// The cells of the hexagonal board that take part in a step.
std::vector<DictionaryData> hexHelpCells(int step);

}  // namespace varnel
