// The record reader and verifier: any text is read or refused with an
// error, never a crash; what reads encodes to its canonical text, which
// reads back as itself; its replay is a game the rules can reach, and the
// verifier's verdict is the replay's.
#include <string>

#include "rules/game.h"
#include "rules/record.h"
#include "rules/time_bar.h"
#include "targets/fuzz_input.h"

namespace varnel::fuzz {
namespace {

void checkState(const GameSetup& setup, const GameState& st) {
  require(st.board.cellBits() == setup.emptyBoard.cellBits(), "the board is not the setup's");
  require(andNot(st.board.filledBits(), st.board.cellBits()).none(), "a filled position that is no cell");
  require(st.score >= 0 && st.score <= kMaxScore, "a score out of range");
  require(barNow(st) >= 0 && barNow(st) <= kBarFull, "the time bar out of range");
  require(setup.boom || st.bombs.empty(), "bombs outside the boom mode");
  for (const Bomb& b : st.bombs) require(st.board.isFilled(b.cell.row, b.cell.col), "a bomb on an empty cell");
  for (int s = 0; s < 3; ++s)
    require(st.tray[size_t(s)].empty() || shapeIn(setup, st, s), "a tray slot holds no piece of the catalogue");
}

}  // namespace
}  // namespace varnel::fuzz

VARNEL_FUZZ_ENTRY {
  using namespace varnel;
  using namespace varnel::fuzz;
  const RecordParse parsed = parseRecord(text(data, size));
  require(parsed.record.has_value() != !parsed.error.empty(), "a record and an error, or neither");
  if (!parsed.record) return 0;
  const Record& record = *parsed.record;
  const std::string canonical = encodeRecord(record);
  const RecordParse again = parseRecord(canonical);
  require(again.record.has_value(), "the canonical text of a record does not read");
  require(encodeRecord(*again.record) == canonical, "the canonical text is not stable");

  const Verdict verdict = verifyRecord(record);
  require(verdict.valid == verdict.error.empty(), "a verdict is valid or says why not");
  require(verdict.moves == int(record.moves.size()), "the verdict counts another number of moves");
  const GameRead read = gameFromRecord(record);
  if (record.start) require(!verdict.valid, "a record from a stored position verified");
  if (verdict.valid) {
    require(read.game.has_value(), "a valid record does not replay");
    require(read.game->state.score == record.score && read.game->state.over == record.over,
            "a valid record's claim is not its replay");
  }
  if (!read.game) return 0;
  checkState(read.game->setup, read.game->state);
  // The replay stepped one move at a time is the same game.
  Replay replay(record);
  while (replay.step()) {
  }
  require(replay.error().empty() && replay.at() == record.moves.size(), "the step-by-step replay stops");
  require(replay.state().sameGame(read.game->state), "the step-by-step replay is another game");
  return 0;
}
