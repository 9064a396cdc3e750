// The hexagonal board's line walks: every loaded walk starts on the grid and
// moves on each step, so walking it always ends.
#include <string>

#include "rules/hex_layout.h"
#include "targets/fuzz_input.h"

namespace {

void walk(const varnel::RowColumnData& w) {
  using varnel::fuzz::require;
  require(w.AddtoRow >= 0 && w.AddtoColumn >= 0 && (w.AddtoRow > 0 || w.AddtoColumn > 0), "a walk that stands still");
  require(w.RowStartIndex >= 0 && w.RowStartIndex < 16 && w.columnStartIndex >= 0 && w.columnStartIndex < 16,
          "a walk that starts off the grid");
  long row = w.RowStartIndex, col = w.columnStartIndex;
  int steps = 0;
  while (row <= w.rowLastElement && col <= w.columnLastElement && row < 16 && col < 16) {
    row += w.AddtoRow;
    col += w.AddtoColumn;
    require(++steps <= 32, "a walk that does not end");
  }
}

}  // namespace

VARNEL_FUZZ_ENTRY {
  using namespace varnel;
  using namespace varnel::fuzz;
  quietLog();
  std::string error;
  auto layout = parseHexLayout(text(data, size), &error, "fuzz");
  if (!layout) {
    require(!error.empty(), "a refused layout without a reason");
    return 0;
  }
  for (const RowColumnData& w : layout->column1List) walk(w);
  for (const RowColumnData& w : layout->column2List) walk(w);
  return 0;
}
