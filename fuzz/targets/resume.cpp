// The whole resume: a stored game (its record, the document, the boom and
// time texts, the undo snapshot, booster stocks, under the keys of any mode)
// decoded by the one function the game calls into a game, which must be a
// game the rules can reach and play on, and which stored again as the game
// stores it comes back as itself.
//
// Input, one text: a first line "mode NAME" (classic, hexa, boom, time; an
// unknown name is classic), then sections "--- KEY" each followed by the
// text stored under KEY up to the next section line, e.g.
//   mode boom
//   --- GameDataboom
//   <resources>...</resources>
//   --- DataBoomMode_8
//   0*1*0*0*9*Block_2_3
// A section of any other key is read as a booster stock.
#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "persistence/resume.h"
#include "rewards/booster_stock.h"
#include "rules/game_setup.h"
#include "rules/record.h"
#include "rules/time_bar.h"
#include "targets/fuzz_input.h"

namespace varnel::fuzz {
namespace {

// One input taken apart: the mode, classic unless the first line names a known one, and the texts
// by the key they are stored under.
struct Framed {
  GameMode mode = GameMode::classic;
  std::map<std::string, std::string> store;
};

// Walks the input line by line, with section pointing at the text being filled. The pointer goes
// into the map and stays good while more keys are added, because std::map does not move its
// entries. Lines ahead of the first section line are dropped.
Framed unframe(std::string_view in) {
  Framed f;
  std::string* section = nullptr;
  bool first = true;
  while (!in.empty()) {
    const size_t end = in.find('\n');
    const std::string_view line = in.substr(0, end);
    in = end == std::string_view::npos ? std::string_view() : in.substr(end + 1);
    if (first && line.starts_with("mode ")) {
      f.mode = modeFromName(line.substr(5)).value_or(GameMode::classic);
    } else if (line.starts_with("--- ")) {
      section = &f.store[std::string(line.substr(4))];
      // A key that turns up twice keeps only its last section's text.
      section->clear();
    } else if (section) {
      // The break goes between lines, not after them: lines a and b give a, a break, b, with none
      // at the end. Empty lines at the start of a section leave nothing behind.
      if (!section->empty()) *section += '\n';
      *section += line;
    }
    first = false;
  }
  return f;
}

// What any state of a game on this setup holds.
void checkState(const GameSetup& setup, const GameState& st) {
  const BoardModel& board = st.board;
  require(board.cellBits() == setup.emptyBoard.cellBits() && board.rows() == setup.emptyBoard.rows() &&
              board.isHex() == setup.emptyBoard.isHex(),
          "the board is not the setup's");
  // Runs over the full kMaxSide square, not just the board's own rows, so a position filled
  // outside the board is caught as well.
  for (int r = 0; r < BoardModel::kMaxSide; ++r)
    for (int c = 0; c < BoardModel::kMaxSide; ++c)
      if (board.isFilled(r, c)) {
        require(board.hasCell(r, c), "a filled position that is no cell");
        require(board.gemAt(r, c) >= 1 && board.gemAt(r, c) <= 6, "a gem out of range");
      }
  for (size_t i = 0; i < st.bombs.size(); ++i) {
    const Bomb& b = st.bombs[i];
    require(board.isFilled(b.cell.row, b.cell.col), "a bomb on an empty cell");
    require(b.counter >= 1 && b.counter <= GameSetup::kBombCounter, "a bomb counter out of range");
    for (size_t j = 0; j < i; ++j) require(!(st.bombs[j].cell == b.cell), "two bombs on one cell");
  }
  require(setup.boom || st.bombs.empty(), "bombs outside the boom mode");
  require(st.placements >= 0 && st.placements <= GameSetup::kBombEvery, "a placement count out of range");
  require(st.score >= 0 && st.score <= kMaxScore, "a score out of range");
  // A NaN fails both comparisons, so it is refused too.
  require(st.timeFill >= 0 && st.timeFill <= 1, "a time fill out of range");
  for (const TraySlot& t : st.tray) {
    // A kind of -1 passes as no catalogue piece. size() is cast to int because comparing -1 with
    // an unsigned size would turn it into a huge number and refuse it.
    require(t.kind >= -1 && t.kind < int(setup.catalogue.size()), "a tray piece not in the catalogue");
    require(t.empty() || (t.colour >= 0 && t.colour <= 5), "a tray colour out of range");
  }
}

// The fit verdict against every position of every slot.
bool anyFit(const GameSetup& setup, const GameState& st, int& slot, Cell& at) {
  // judgeTray's answer is held against a plain search that tries each slot's shape cell by cell
  // until canPlace accepts it. slot and at get the first fit, lowest slot first, and stay as the
  // caller set them when nothing fits.
  const TrayVerdict verdict = judgeTray(setup, st);
  bool any = false;
  for (int s = 0; s < 3; ++s) {
    const Shape* shape = shapeIn(setup, st, s);
    bool fits = false;
    if (shape)
      for (Cell c : st.board.cells())
        if (canPlace(st.board, *shape, c.row, c.col)) {
          if (!any) {
            slot = s;
            at = c;
          }
          fits = any = true;
          break;
        }
    require(verdict.fits[size_t(s)] == fits, "the fit verdict is not the placements'");
  }
  // An empty tray is not a lost game: over needs at least one piece left and no place for any of
  // them.
  require(verdict.over == (st.pieces() > 0 && !any), "the game-over verdict is not the placements'");
  return any;
}

}  // namespace
}  // namespace varnel::fuzz

VARNEL_FUZZ_ENTRY {
  using namespace varnel;
  using namespace varnel::fuzz;
  quietLog();
  const Framed framed = unframe(text(data, size));
  const auto stored = [&](const std::string& key) {
    auto it = framed.store.find(key);
    return it == framed.store.end() ? std::string() : it->second;
  };
  for (const auto& [key, value] : framed.store) {
    if (key.starts_with("GameData") || key.starts_with(kBoomModeStem) || key.starts_with(kTimeModeStem) ||
        key == kLastMoveKey)
      continue;
    const StoredStock stock = readStoredStock(plat::PrefStore::Value(value), 2);
    require(stock.count >= 0, "a negative stock");
  }
  const GameMode mode = framed.mode;
  const ResumedGame resumed = resumeGame(mode, stored, size * 0x9e3779b9ULL + 1);
  require(!(resumed.game && !resumed.unreadable.empty()), "a game resumed from a stored game said to be unreadable");
  if (!resumed.game) return 0;
  const GameSetup& setup = resumed.game->setup;
  const GameState& st = resumed.game->state;
  require(setup.mode == mode, "a resumed game of another mode");
  checkState(setup, st);
  require(!st.over, "a resumed game that is already over");
  require(st.pieces() >= 1, "a resumed tray with nothing to play");
  require(resumed.fromRecord || st.pieces() == 3, "a stored tray read from a document does not hold three pieces");
  require(st.score >= 1, "a resumed game with no score");
  if (st.undo) {
    checkState(setup, *st.undo);
    require(!st.undo->undo, "an undo point with an undo point of its own");
  }
  // The resumed game's record replays to it.
  {
    const GameRead again = gameFromRecord(resumed.game->record);
    require(again.game.has_value(), "the resumed game's record does not replay");
    require(again.game->state.sameGame(st), "the resumed game's record replays to another game");
  }
  // What was repaired reads back the same.
  if (!resumed.fromRecord) {
    plat::XmlDocument again = resumed.document;
    const StoredCells cells = readStoredCells(again, setup.emptyBoard);
    require(cells.repaired == 0, "the repaired document still needs repair");
    require(cells.board == st.board, "the repaired document holds another board");
  }

  // Stored again as the game stores it (the record and the document), the
  // game comes back as itself, from its record; and from the document alone
  // as an earlier version would read it.
  for (const bool withRecord : {true, false}) {
    std::map<std::string, std::string> again;
    again[storedGameKey(mode)] = storedDocument(st, setup, mode).toText();
    if (withRecord) again[storedRecordKey(mode)] = encodeRecord(resumed.game->record);
    if (setup.boom) again[companionKey(kBoomModeStem, resumed.large)] = formatBoomState(boomStateOf(st));
    if (mode == GameMode::time)
      again[companionKey(kTimeModeStem, resumed.large)] = formatNumber(barFraction(barNow(st)));
    if (st.undo) again[kLastMoveKey] = storedDocument(*st.undo, setup, mode).toText();
    const ResumedGame twice = resumeGame(
        mode, [&](const std::string& key) { return again.count(key) ? again[key] : std::string(); }, 1);
    require(twice.game.has_value(), "a stored resumed game does not resume");
    require(twice.errors.empty(), "a stored resumed game reads with errors");
    require(twice.fromRecord == withRecord, "a stored record is not the one resumed from");
    const GameState& back = twice.game->state;
    require(twice.large == resumed.large, "a stored resumed game comes back on another board");
    require(back.board == st.board && back.score == st.score, "a stored resumed game changes");
    // Read from the document alone, a slot left empty is dealt anew.
    for (int s = 0; s < 3; ++s)
      require(st.tray[size_t(s)].empty() ? !withRecord || back.tray[size_t(s)].empty()
                                         : back.tray[size_t(s)] == st.tray[size_t(s)],
              "a stored tray changes");
    require(back.bombs == st.bombs && back.placements == st.placements, "a stored resumed game's bombs change");
    require(barNow(back) == barNow(st), "the time bar changes");
    require(back.canUndo() == st.canUndo(), "a stored undo point is lost");
    if (st.undo)
      require(back.undo->board == st.undo->board && back.undo->score == st.undo->score &&
                  back.undo->tray == st.undo->tray && back.undo->bombs == st.undo->bombs,
              "a stored undo point changes");
  }

  // An undo of the resumed game gives its snapshot back.
  if (st.canUndo()) {
    // undo hands back a new state; st is const and stays the game the later drop starts from.
    const StepResult back = undo(setup, st);
    require(back.events.accepted, "an undo point that cannot be undone");
    checkState(setup, back.state);
    require(back.state.sameGame(*st.undo), "the undo gives another game");
    require(!back.state.canUndo(), "an undo leaves something to undo");
  }

  int slot = -1;
  Cell at{};
  if (!anyFit(setup, st, slot, at)) return 0;
  const StepResult r = drop(setup, st, slot, at.row, at.col);
  require(r.events.accepted, "a drop where the piece fits is refused");
  const MoveEvents& ev = r.events;
  const GameState& next = r.state;
  checkState(setup, next);
  require(ev.slot == slot, "the drop names another slot");
  const Shape& shape = setup.catalogue[size_t(st.tray[size_t(slot)].kind)];
  require(ev.piecePoints == int(shape.cells.size()), "the piece's points are not its cells");
  for (Cell c : ev.filled) require(st.board.isEmptyCell(c.row, c.col), "a drop fills a cell that was not empty");
  for (const Line& line : ev.lines)
    for (Cell c : line.cells) require(!next.board.isFilled(c.row, c.col), "a cleared line keeps a cell");
  if (ev.exploded.empty()) {
    // Compared only for a drop without an explosion. The piece's points are added first and the
    // lines' points second, both through addPoints rather than plain addition.
    require(next.score == addPoints(addPoints(st.score, ev.piecePoints), ev.linePoints), "the score is not the points");
    require(next.over == ev.gameOver, "the game-over event is not the state's");
    // While the game goes on, anyFit runs again for its verdict checks alone; the slot and cell it
    // finds are thrown away.
    if (!next.over) {
      int s = -1;
      Cell c{};
      (void)anyFit(setup, next, s, c);
    }
  } else {
    // After an explosion the points are not compared; the game must be over, the event must say so
    // and no bomb may be left.
    require(next.over && ev.gameOver && next.bombs.empty(), "a bang that leaves the game going");
  }
  if (next.over) return 0;
  const StepResult back = undo(setup, next);
  require(back.events.accepted, "a drop cannot be undone");
  require(back.state.sameGame(st), "the undo of a drop gives another game");
  require(back.state.rng == next.rng, "an undo draws again");
  checkState(setup, back.state);
  return 0;
}
