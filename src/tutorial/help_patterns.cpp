#include "tutorial/help_patterns.h"

#include <algorithm>

#include "rules/board_kind.h"

namespace varnel {

namespace {

constexpr int kSquareStride = 10;
constexpr int kHexStride = 9;

// The hexagonal board's one definition, as the rules and the screen have it.
bool hexHasCell(int r, int c) {
  static const BoardModel hex = boardShape(BoardKind::hex);
  return hex.hasCell(r, c);
}

}  // namespace

const std::array<HelpStep, 3>& helpSteps() {
  // The first three catalogue kinds: a bar along a row, a bar along a column
  // and the third piece. Each hand target is the anchor cell of the drop that
  // finishes the step.
  static const std::array<HelpStep, 3> steps{{
      {"Verticle", 1, {6, 6}, {4, 3}, HelpLine::Row},
      {"Horizontal", 0, {2, 5}, {3, 4}, HelpLine::Column},
      {"Both", 2, {4, 5}, {5, 3}, HelpLine::Row},
  }};
  return steps;
}

int helpStepIndex(const std::string& mode) {
  const auto& steps = helpSteps();
  for (int i = 0; i < int(steps.size()); ++i)
    if (mode == steps[size_t(i)].mode) return i;
  return -1;
}

std::vector<std::string> squareHelpList(int step) {
  std::vector<std::string> list(kSquareStride * kSquareStride);
  auto set = [&](int r, int c, const char* gem) { list[size_t(r * kSquareStride + c)] = gem; };
  switch (step) {
    case 0: {
      // Rows 4 to 6 with a gap in column 6: the upright bar closes three rows.
      const char* gems[] = {"GemBlue", "GemGreen", "GemPink"};
      for (int r = 4; r <= 6; ++r)
        for (int c = 0; c < kSquareStride; ++c)
          if (c != 6) set(r, c, gems[r - 4]);
      break;
    }
    case 1: {
      // Columns 4 to 6 with a gap in row 2: the lying bar closes three columns.
      const char* gems[] = {"GemYellow", "GemRed", "GemBlue"};
      for (int c = 4; c <= 6; ++c)
        for (int r = 0; r < kSquareStride; ++r)
          if (r != 2) set(r, c, gems[c - 4]);
      break;
    }
    case 2:
      // A cross through rows 4-5 and columns 4-5 around a 2x2 hole: the
      // square closes two rows and two columns at once.
      for (int i = 0; i < kSquareStride; ++i)
        for (int k = 4; k <= 5; ++k) {
          if (i == 4 || i == 5) continue;
          set(k, i, "GemDark");
          set(i, k, "GemGreen");
        }
      break;
    default: break;
  }
  return list;
}

std::vector<DictionaryData> hexHelpCells(int step) {
  std::vector<DictionaryData> cells;
  for (int r = 0; r <= 8; ++r)
    for (int c = 0; c <= 8; ++c) {
      if (!hexHasCell(r, c)) continue;
      bool in = false;
      if (step == 0) in = r >= 3 && r <= 5;            // rows 3 to 5
      if (step == 1) in = c >= 3 && c <= 5;            // columns 3 to 5
      if (step == 2) in = r == 5 || r == 6 || c == 4;  // rows 5, 6 and column 4
      if (in) cells.push_back({r, c});
    }
  return cells;
}

std::vector<std::string> hexHelpList(int step) {
  std::vector<std::string> list(kHexStride * kHexStride);
  for (DictionaryData d : hexHelpCells(step)) {
    const int r = d.X, c = d.Y;
    const char* gem = "";
    if (step == 0 && c != 3) {
      // The upright bar fills column 3 of rows 3 to 5.
      const char* gems[] = {"GemBlueHex", "GemGreenHex", "GemPinkHex"};
      gem = gems[r - 3];
    } else if (step == 1 && r != 3) {
      // The lying bar fills row 3 of columns 3 to 5.
      const char* gems[] = {"GemYellowHex", "GemRedHex", "GemBlueHex"};
      gem = gems[c - 3];
    } else if (step == 2 && !((r == 5 && (c == 3 || c == 4)) || (r == 6 && c == 4))) {
      // The triangle closes rows 5 and 6 and column 4.
      gem = c == 4 ? "GemGreenHex" : "GemDarkHex";
    }
    list[size_t(r * kHexStride + c)] = gem;
  }
  return list;
}

}  // namespace varnel
