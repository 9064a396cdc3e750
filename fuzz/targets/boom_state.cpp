// The boom mode's stored string: whatever is read has counters the game can
// reach, one bomb per cell, and writes back to a text that reads intact.
#include <set>
#include <string>

#include "persistence/mode_state.h"
#include "targets/fuzz_input.h"

VARNEL_FUZZ_ENTRY {
  using namespace varnel;
  using namespace varnel::fuzz;
  const BoomStateRead read = readBoomState(text(data, size));
  const BoomState& state = read.state;
  require(state.countPlaceBlock >= 0 && state.countPlaceBlock <= kPlacementsPerBomb, "placement count out of range");
  std::set<std::pair<int, int>> cells;
  for (const BombRecord& b : state.bombs) {
    require(b.counter >= 1 && b.counter <= kBombCounter, "bomb counter out of range");
    require(b.cell.row >= 0 && b.cell.col >= 0, "bomb on no cell");
    require(parseStoredCell(storedCellText(b.cell)) == b.cell, "a bomb's cell does not read back");
    require(cells.insert({b.cell.row, b.cell.col}).second, "two bombs on one cell");
  }
  const std::string written = formatBoomState(state);
  const BoomStateRead back = readBoomState(written);
  require(back.intact(), "the written state does not read back intact");
  require(formatBoomState(back.state) == written, "writing is not stable");
  return 0;
}
