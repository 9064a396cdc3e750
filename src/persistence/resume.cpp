/*
 * Turns the stored texts of a mode back into a playable game, and a game state into its stored
 * document. resumeGame is the entry: it reads the document first, then the record, and prefers the
 * replayed record unless the two disagree on the board or the score. The smaller readers each
 * repair or drop what they cannot read and return error lines. Nothing here writes to the store;
 * texts to be put right are handed back as `rewrites` for the caller. In readStoredDocument the
 * order matters, since bombs need the filled cells and the undo snapshot needs the finished state.
 */
#include "persistence/resume.h"

#include <algorithm>

#include "persistence/game_doc.h"
#include "rules/game_setup.h"
#include "rules/record.h"
#include "rules/time_bar.h"
#include "rules/xml_input.h"

namespace varnel {

namespace {

void append(std::vector<std::string>& to, const std::vector<std::string>& from) {
  to.insert(to.end(), from.begin(), from.end());
}

}  // namespace

// The root is tested before its name, so a document without one simply counts as no game.
bool isGameDocument(const plat::XmlDocument& doc) { return doc.root() && doc.root().name() == "resources"; }

// A score that cannot be read counts as 0 and fails here. Cells alone are not enough: a board with
// pieces on it but a score of 0 is not resumed.
bool resumable(const plat::XmlDocument& doc) {
  auto score = gamedoc::score(doc);
  return score.value_or(0) >= 1 && doc.root().firstChild("block");
}

// The mode of the key wins over the mode in the document. A matching id leaves the document alone;
// another number, or text that is no number, gives an error line and is overwritten.
ModeClaim claimForMode(plat::XmlDocument& doc, int modeId, const std::string& key, const std::string& modeLabel) {
  ModeClaim claim;
  plat::XmlElement modeElement = gamedoc::fixed(doc, "currentMode");
  const std::string modeText = modeElement.attribute("modeId");
  if (auto id = parseIntText(modeText)) {
    if (*id == modeId) return claim;
    std::string line{"Stored game "};
    line += key;
    line += " names mode '";
    line += modeText;
    line += "'; read as ";
    line += modeLabel;
    claim.errors.push_back(std::move(line));
  } else if (!modeText.empty()) {
    std::string line{"Stored game "};
    line += key;
    line += ": mode '";
    line += modeText;
    line += "' is not a number; resumed in ";
    line += modeLabel;
    claim.errors.push_back(std::move(line));
  } else {
    // An empty `modeId` is accepted without an error line and without a rewrite.
    return claim;
  }
  // Only the two error branches get here. Writing the id makes the document agree with its key, so
  // the same line does not come up at the next resume.
  modeElement.setAttribute("modeId", std::to_string(modeId));
  claim.rewritten = true;
  return claim;
}

// Tells the cases apart by comparing two readers: gamedoc::score gives nothing for text that is no
// number, while parseIntText also fails on a number out of range. The start of the line is built
// before the outcome is known and thrown away when both succeed.
std::vector<std::string> storedScoreErrors(const plat::XmlDocument& doc, const std::string& key) {
  std::vector<std::string> errors;
  const std::string scoreText = gamedoc::fixed(doc, "currentScore").attribute("score");
  const auto score = gamedoc::score(doc);
  std::string line{"Stored game "};
  line += key;
  line += ": score '";
  line += scoreText;
  if (!score) {
    line += "' is not a number; a fresh game starts";
    errors.push_back(std::move(line));
  } else if (!parseIntText(scoreText)) {
    line += "' is out of range; read as ";
    line += std::to_string(*score);
    errors.push_back(std::move(line));
  }
  return errors;
}

// The named size decides first. Without one, a single cell with a row or column of 8 or more, such
// as "9,0", proves the large board. An unreadable row or column counts as 0 and so proves nothing.
std::optional<bool> storedBoardIsLarge(const plat::XmlDocument& doc) {
  const std::string board = gamedoc::fixed(doc, "currentMode").attribute("board");
  if (board == "10") return true;
  if (board == "8") return false;
  for (plat::XmlElement e : doc.root().children("block")) {
    const int r = parseIntText(e.attribute("row")).value_or(0), c = parseIntText(e.attribute("col")).value_or(0);
    if (r >= 8 || c >= 8) return true;
  }
  // Cells below 8 occur on both boards, so this is no answer rather than "small";
  // readStoredDocument then settles on 8x8.
  return std::nullopt;
}

// Both coordinates are checked separately because the flat index would wrap: with 8 columns, (2,8)
// would give 2 * 8 + 8 = 24, which is the place of (3,0). Off the board gives -1, the same as a
// cell the document does not mention.
int StoredCells::storedAt(int row, int col) const {
  if (row < 0 || col < 0 || row >= board.rows() || col >= board.cols()) return -1;
  return stored[size_t(row * board.cols() + col)];
}

// Works in two passes: the first asks the document for each cell of the board, the second goes
// through the document's own elements to find those the first could not match. Repairs are made in
// `doc` itself, so the caller has to store it again when `repaired` is above 0.
StoredCells readStoredCells(plat::XmlDocument& doc, const BoardModel& emptyBoard) {
  StoredCells out;
  out.board = emptyBoard;
  const int rows = emptyBoard.rows(), cols = emptyBoard.cols();
  out.stored.assign(size_t(std::max(0, rows * cols)), -1);
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) {
      // Grid positions that are no cell of the board keep their -1.
      if (!emptyBoard.hasCell(i, j)) continue;
      plat::XmlElement e = gamedoc::findCell(doc, i, j);
      if (!e) continue;
      const std::string idText = e.firstChild("image").attribute("id");
      auto parsed = parseIntText(idText);
      int gem = parsed.value_or(0);
      // `gem` is already 0 when the id could not be parsed, so `parsed` has to be tested too;
      // otherwise an unreadable id would pass for a real empty cell. An id of 7 parses but is out
      // of range and is repaired the same way.
      if (!parsed || gem < 0 || gem > 6) {
        std::string line{"Stored cell "};
        line += storedCellText({i, j});
        line += " has gem id '";
        line += idText;
        line += "'; taken as empty";
        out.errors.push_back(std::move(line));
        gem = 0;
        gamedoc::writeCell(doc, i, j, 0);
        ++out.repaired;
      }
      out.stored[size_t(i * cols + j)] = gem;
      // A stored 0 stays in `stored` as 0 but puts nothing on the board, so "stored as empty" and
      // "not stored" remain different.
      if (gem >= 1) out.board.fill(i, j, gem);
    }
  int offBoard = 0;
  for (plat::XmlElement e : doc.root().children("block")) {
    auto r = parseIntText(e.attribute("row")), c = parseIntText(e.attribute("col"));
    if (!r || !c) {
      // Names no cell at all: dropped, so it is not read again.
      std::string line{"Stored cell at row '"};
      line += e.attribute("row");
      line += "', column '";
      line += e.attribute("col");
      line += "' cannot be read; left out";
      out.errors.push_back(std::move(line));
      doc.root().removeChild(e);
      ++out.repaired;
    } else if (!emptyBoard.hasCell(*r, *c)) {
      // Only counted, neither removed nor added to `repaired`. A full 10x10 document read on an
      // 8x8 board has 100 - 64 = 36 such cells, which give one line instead of 36.
      ++offBoard;
    }
  }
  if (offBoard > 0) {
    std::string line = std::to_string(offBoard);
    line += " stored cells are not cells of this board; ignored";
    out.errors.push_back(std::move(line));
  }
  return out;
}

StoredBoom readStoredBoom(std::string_view text, const std::string& key, const BoardModel& board) {
  StoredBoom out;
  BoomStateRead read = readBoomState(text);
  // Bombs off this board add their reason to the same list as the reader's own problems, so the
  // intact() test below covers both kinds.
  std::erase_if(read.state.bombs, [&](const BombRecord& b) {
    if (board.hasCell(b.cell.row, b.cell.col)) return false;
    std::string p{"bomb on "};
    p += storedCellText(b.cell);
    p += " is not on this board";
    read.problems.push_back(std::move(p));
    return true;
  });
  if (!read.intact()) {
    for (const std::string& p : read.problems) {
      std::string line{"Stored "};
      line += key;
      line += ": ";
      line += p;
      line += "; left out";
      out.errors.push_back(std::move(line));
    }
    // Formatted after the bad bombs are gone and before the state is moved out below; moving this
    // line down would write an emptied state.
    out.rewrite = formatBoomState(read.state);
  }
  out.state = std::move(read.state);
  return out;
}

// `board` must already carry its gems, since a bomb on an empty cell is refused. The first
// acceptable record for a cell wins.
RestoredBombs restoredBombs(const std::vector<BombRecord>& records, const BoardModel& board) {
  RestoredBombs out;
  for (const BombRecord& r : records) {
    const Cell at = r.cell;
    if (!board.hasCell(at.row, at.col)) continue;
    // The search for a bomb on the same cell looks only at those already accepted. With two
    // records for (2,5), the first with counter 0 and the second with 4, the first is left out and
    // the second is kept.
    if (!board.isFilled(at.row, at.col) || r.counter < 1 ||
        std::any_of(out.bombs.begin(), out.bombs.end(), [&](const Bomb& b) { return b.cell == at; })) {
      std::string line{"Stored bomb on "};
      line += storedCellText(at);
      line += " is not on a filled cell of its own; left out";
      out.errors.push_back(std::move(line));
      continue;
    }
    out.bombs.push_back({at, r.counter});
  }
  return out;
}

// Three outcomes: empty text gives no fill and no error, a readable fill is returned, and anything
// else, such as "1.5", gives an error line and sets `clear`.
StoredTimeFill readStoredTimeFill(std::string_view text, const std::string& key) {
  StoredTimeFill out;
  if (text.empty()) return out;
  out.fill = readTimeFill(text);
  if (!out.fill) {
    std::string line{"Stored "};
    line += key;
    line += " '";
    line += text;
    line += "' is not a fill from 0 to 1; the bar starts empty";
    out.errors.push_back(std::move(line));
    out.clear = true;
  }
  return out;
}

std::array<TraySlot, 3> storedTray(const plat::XmlDocument& doc, const GameSetup& setup, GameRng& rng,
                                   std::vector<std::string>* errors) {
  std::array<TraySlot, 3> tray{};
  for (int s = 0; s < 3; ++s) {
    const int kind = findShapeByName(setup.catalogue, gamedoc::trayName(doc, s));
    // The slot stays as it was initialised, and no random number is used up for it.
    if (kind < 0) continue;
    // Colours stored beside the names come back; older saves get new ones.
    const int drawn = rng.below(6);
    std::string problem;
    tray[size_t(s)] = {kind, gamedoc::trayColour(doc, s, &problem).value_or(drawn)};
    if (errors && !problem.empty()) errors->push_back(std::move(problem));
  }
  return tray;
}

// An undo must not bring in a position from another game, and the snapshot key is shared by the
// modes, so mode, size and cells all have to agree.
bool snapshotFits(const plat::XmlDocument& snapshot, const BoardModel& board, int modeId) {
  if (!isGameDocument(snapshot)) return false;
  plat::XmlElement modeElement = gamedoc::fixed(snapshot, "currentMode");
  auto id = parseIntText(modeElement.attribute("modeId"));
  if (!id || *id != modeId) return false;
  const std::string size = modeElement.attribute("board");
  // A hex board must come with no size and a square one must name its size, so a square snapshot
  // without one is refused as well as a hex snapshot saying "8".
  if (board.isHex() != size.empty()) return false;
  if (!board.isHex() && size != std::to_string(board.rows())) return false;
  for (plat::XmlElement e : snapshot.root().children("block")) {
    auto r = parseIntText(e.attribute("row")), c = parseIntText(e.attribute("col"));
    // An element without readable coordinates does not rule the snapshot out; stateFromSnapshot
    // passes over it.
    if (r && c && !board.hasCell(*r, *c)) return false;
  }
  return true;
}

// Builds a complete state from the snapshot; `current` supplies only the random state and, for
// snapshots without boom text, the bombs and placement count. On a mismatch `state` stays empty
// and one error line is returned.
SnapshotRead stateFromSnapshot(const std::string& text, const GameSetup& setup, const GameState& current, int modeId) {
  SnapshotRead out;
  auto parsed = plat::XmlDocument::parse(text);
  if (!parsed.ok || !snapshotFits(parsed.document, setup.emptyBoard, modeId)) {
    out.errors.push_back("The move to undo is not one of this game; nothing is undone");
    return out;
  }
  const plat::XmlDocument& doc = parsed.document;
  GameState st;
  st.board = setup.emptyBoard;
  // Derived from the current generator, so the same position always gives the same draws after an
  // undo, yet altered so that they do not simply repeat the current sequence.
  st.rng = GameRng(current.rng.state() ^ 0x9e3779b97f4a7c15ULL);
  for (plat::XmlElement e : doc.root().children("block")) {
    auto r = parseIntText(e.attribute("row")), c = parseIntText(e.attribute("col"));
    const int gem = parseIntText(e.firstChild("image").attribute("id")).value_or(0);
    // A gem outside 1..6 leaves the cell empty without an error line, unlike in readStoredCells.
    // The coordinates were already checked against this board by snapshotFits.
    if (r && c && gem >= 1 && gem <= 6) st.board.setGem(*r, *c, gem);
  }
  st.score = gamedoc::score(doc).value_or(0);
  // Has to follow the setting of `st.rng`, which it draws from. Colour problems are not reported,
  // as no error list is passed, and slots without a known piece stay empty.
  st.tray = storedTray(doc, setup, st.rng);
  plat::XmlElement modeElement = gamedoc::fixed(doc, "currentMode");
  if (setup.boom) {
    // Tests for the attribute, not for its text: a snapshot that has it speaks for its own bombs,
    // even if there are none, while one that lacks it says nothing about them.
    if (modeElement.hasAttribute("boom")) {
      BoomStateRead read = readBoomState(modeElement.attribute("boom"));
      for (const std::string& p : read.problems) {
        std::string line{"Undo snapshot bombs: "};
        line += p;
        line += "; left out";
        out.errors.push_back(std::move(line));
      }
      // Bombs are filtered by filled cells, so the gems must be on the board by now. One on an
      // empty cell is dropped without a line.
      st.placements = std::max(0, read.state.countPlaceBlock);
      for (const BombRecord& b : read.state.bombs)
        if (st.board.isFilled(b.cell.row, b.cell.col) && b.counter >= 1) st.bombs.push_back({b.cell, b.counter});
    } else {
      // Older snapshots keep the bombs whose cells are still filled.
      for (const Bomb& b : current.bombs)
        if (st.board.isFilled(b.cell.row, b.cell.col)) st.bombs.push_back(b);
      st.placements = current.placements;
    }
  }
  out.state = std::move(st);
  return out;
}

std::string storedGameKey(GameMode mode) {
  std::string key{"GameData"};
  key += modeName(mode);
  return key;
}

std::string storedRecordKey(GameMode mode) {
  std::string key{"GameRecord"};
  key += modeName(mode);
  return key;
}

BoomState boomStateOf(const GameState& state) {
  BoomState boom;
  boom.countPlaceBlock = state.placements;
  // BombRecord lists x, y, counter, cell, while Bomb takes the cell first and then the counter;
  // the two zeros are the unused x and y.
  for (const Bomb& b : state.bombs) boom.bombs.push_back({0, 0, b.counter, b.cell});
  return boom;
}

// Starts from a fresh document each time, so nothing of an earlier save carries over. What it
// writes has to satisfy snapshotFits and documentProblem when it is read again.
plat::XmlDocument storedDocument(const GameState& state, const GameSetup& setup, GameMode mode) {
  plat::XmlDocument doc = gamedoc::fresh();
  // A fresh document has no cells yet: each is appended once.
  for (Cell c : state.board.cells()) gamedoc::appendCell(doc, c.row, c.col, state.board.gemAt(c.row, c.col));
  gamedoc::fixed(doc, "currentScore").setAttribute("score", std::to_string(state.score));
  gamedoc::setBestBefore(doc, setup.bestBefore);
  // The catalogue's names: earlier versions read them as well as their own.
  std::string names[3];
  // A slot without a piece leaves its name empty, and the colour loop below takes that empty name
  // as the sign to store -1.
  for (int s = 0; s < 3; ++s)
    if (const Shape* shape = shapeIn(setup, state, s)) names[s] = shape->name;
  gamedoc::setTrayNames(doc, names[0], names[1], names[2]);
  // A resumed tray keeps its colours.
  for (int s = 0; s < 3; ++s) gamedoc::setTrayColour(doc, s, names[s].empty() ? -1 : state.tray[size_t(s)].colour);
  plat::XmlElement modeElement = gamedoc::fixed(doc, "currentMode");
  modeElement.setAttribute("modeId", std::to_string(int(mode)));
  // Hex documents must not name a size: documentProblem and snapshotFits both refuse one that
  // does.
  if (mode == GameMode::hexa || state.board.isHex())
    modeElement.removeAttribute("board");
  else
    modeElement.setAttribute("board", state.board.rows() >= 10 ? "10" : "8");
  // The bombs belong to the move as much as the cells do: an undo puts
  // them back with the cells they sit on.
  if (setup.boom) modeElement.setAttribute("boom", formatBoomState(boomStateOf(state)));
  return doc;
}

// The reasons are sentence fragments starting in lower case, because callers put them into longer
// lines.
std::string documentProblem(const plat::XmlDocument& doc, GameMode mode) {
  if (!isGameDocument(doc)) return "it is not a stored game";
  const std::string scoreText = gamedoc::fixed(doc, "currentScore").attribute("score");
  const auto score = gamedoc::score(doc);
  if (!score) return "its score '" + scoreText + "' is not a number";
  // Looks at the text rather than the parsed value, and lets a negative zero through: "-0" has
  // nothing besides '-' and '0', while "-5" does and is refused.
  if (scoreText.starts_with('-') && scoreText.find_first_not_of("-0") != std::string::npos)
    return "its score '" + scoreText + "' is negative";
  plat::XmlElement modeElement = gamedoc::fixed(doc, "currentMode");
  // A missing size is no problem; storedBoardIsLarge then tells it from the cells.
  if (modeElement.hasAttribute("board")) {
    const std::string board = modeElement.attribute("board");
    if (mode == GameMode::hexa || (board != "8" && board != "10"))
      return "its board '" + board + "' is not one of " + modeName(mode) + "'s";
  }
  return {};
}

namespace {

// What a stored value is as text: "" for none; `number` when it is not a text at all.
std::string textOf(const StoredTexts& stored, const std::string& key, bool& number) {
  number = false;
  const std::optional<StoredValue> v = stored(key);
  if (!v) return {};
  if (const std::string* text = std::get_if<std::string>(&*v)) return *text;
  // The empty text returned with this flag set is how callers tell a stored number from nothing
  // stored.
  number = true;
  return {};
}

// The stored record replayed, or why it cannot be gone on with.
struct RecordRead {
  // Either this is set or `error` says why not.
  std::optional<Game> game;
  std::string error;
};

// Each check ends with its own reason, and the replay comes last, after the text has parsed and
// its mode has matched.
RecordRead readStoredRecord(GameMode mode, const std::string& text, bool number) {
  RecordRead out;
  if (number) {
    out.error = "it is a number, not a record";
    return out;
  }
  RecordParse parsed = parseRecord(text);
  if (!parsed.record) {
    out.error = parsed.error;
    return out;
  }
  if (parsed.record->mode != mode) {
    out.error = "it is a " + modeName(parsed.record->mode) + " game";
    return out;
  }
  GameRead read = gameFromRecord(*parsed.record);
  if (!read.game) {
    out.error = read.error;
    return out;
  }
  out.game = std::move(read.game);
  return out;
}

// The position of an earlier version's stored game, read as it stored it.
struct DocumentRead {
  // Set only when the whole document was read. Otherwise `unreadable` or `discarded` tells why,
  // and when neither is set nothing was stored.
  std::optional<GameState> state;
  GameSetup setup;
  bool large = false;
  std::string unreadable;
  bool discarded = false;
  std::optional<int> bestBefore;
  bool bestBeforeDamaged = false;
  plat::XmlDocument document;
  std::vector<std::pair<std::string, std::string>> rewrites;
  std::vector<std::string> errors;
};

// Checks what can reject the document first, then repairs it, then builds the state from board to
// score, companion text, tray, bombs and undo. `seed` starts the generator that the missing
// colours and pieces are drawn from.
DocumentRead readStoredDocument(GameMode mode, const std::string& text, bool number, const StoredTexts& stored,
                                std::uint64_t seed) {
  DocumentRead out;
  const std::string key = storedGameKey(mode);
  if (number) {
    out.unreadable = "it is a number, not a stored game";
    return out;
  }
  if (text.empty()) return out;
  auto parsed = plat::XmlDocument::parse(text);
  if (!parsed.ok) {
    out.unreadable = "not XML: " + parsed.error;
    return out;
  }
  // `doc` refers to the copy inside `out`, so repairs made through it reach the caller.
  out.document = std::move(parsed.document);
  plat::XmlDocument& doc = out.document;
  if (std::string problem = documentProblem(doc, mode); !problem.empty()) {
    out.unreadable = std::move(problem);
    return out;
  }
  // Added before the resumable() test, so a game discarded for its unreadable score still reports
  // the reason.
  append(out.errors, storedScoreErrors(doc, key));
  if (!resumable(doc)) {
    out.discarded = true;
    return out;
  }
  const ModeClaim claim = claimForMode(doc, int(mode), key, modeName(mode));
  append(out.errors, claim.errors);
  // Settled early because the board, the companion key and the result all depend on it: a large
  // boom game reads "DataBoomMode_10", a small one "DataBoomMode_8".
  out.large = mode != GameMode::hexa && storedBoardIsLarge(doc).value_or(false);
  out.setup = setupFor(mode, mode == GameMode::hexa ? BoardKind::hex
                             : out.large            ? BoardKind::square10
                                                    : BoardKind::square8);
  const GameSetup& setup = out.setup;

  StoredCells cells = readStoredCells(doc, setup.emptyBoard);
  append(out.errors, cells.errors);
  GameState st;
  st.board = cells.board;
  st.rng = GameRng(seed);
  st.score = std::clamp(gamedoc::score(doc).value_or(0), 0, kMaxScore);
  std::vector<BombRecord> bombRecords;
  if (setup.boom) {
    const std::string boomKey = companionKey(kBoomModeStem, out.large);
    bool boomNumber = false;
    StoredBoom boom = readStoredBoom(textOf(stored, boomKey, boomNumber), boomKey, setup.emptyBoard);
    append(out.errors, boom.errors);
    if (boom.rewrite) out.rewrites.push_back({boomKey, *boom.rewrite});
    st.placements = std::max(0, boom.state.countPlaceBlock);
    bombRecords = std::move(boom.state.bombs);
  } else if (mode == GameMode::time) {
    const std::string timeKey = companionKey(kTimeModeStem, out.large);
    bool timeNumber = false;
    StoredTimeFill fill = readStoredTimeFill(textOf(stored, timeKey, timeNumber), timeKey);
    append(out.errors, fill.errors);
    if (fill.clear) out.rewrites.push_back({timeKey, ""});
    // Goes through the bar's own units and back, so the restored fill is a value those units can
    // express. Without a stored fill it starts from 0.
    st.timeFill = barFraction(barUnits(fill.fill.value_or(0)));
  }
  st.tray = storedTray(doc, setup, st.rng, &out.errors);
  if (setup.boom) {
    // The records were read earlier but are matched only now against the board with its gems.
    RestoredBombs bombs = restoredBombs(bombRecords, st.board);
    append(out.errors, bombs.errors);
    st.bombs = std::move(bombs.bombs);
  }
  // A slot whose name is empty or names no piece gets a new one: the tray
  // holds three, whatever the stored names were.
  fillTray(setup, st);
  bool lastNumber = false;
  // Parsed once here just to give unreadable text its own message; a snapshot that parses but
  // belongs to another game gets its line from stateFromSnapshot.
  const std::string lastMove = textOf(stored, kLastMoveKey, lastNumber);
  if (!lastMove.empty() && !plat::XmlDocument::parse(lastMove).ok) {
    out.errors.push_back("Stored lastMoveData cannot be read; there is no move to undo");
  } else if (!lastMove.empty()) {
    // `st` is passed as the current state, so its bombs, placements and generator have to be final
    // before this call.
    SnapshotRead before = stateFromSnapshot(lastMove, setup, st, int(mode));
    append(out.errors, before.errors);
    if (before.state) {
      // Keeps the undo one step deep: the restored state carries no further state behind it.
      before.state->undo.reset();
      st.undo = std::make_shared<GameState>(std::move(*before.state));
    }
  }
  out.bestBefore = gamedoc::bestBefore(doc, &out.bestBeforeDamaged);
  // The document is stored again only if the mode claim or a cell repair changed it, and only
  // after both have been made.
  if (claim.rewritten || cells.repaired > 0) out.rewrites.push_back({key, doc.toText()});
  out.state = std::move(st);
  return out;
}

}  // namespace

// Ends in one of four ways: a game from the record, a game from the document, a stored game
// discarded, or one reported as unreadable. With nothing stored, all of these stay unset.
ResumedGame resumeGame(GameMode mode, const StoredTexts& stored, std::uint64_t seed, const RecordHeader& header) {
  ResumedGame out;
  const std::string recordKey = storedRecordKey(mode);
  bool docNumber = false, recordNumber = false;
  const std::string docText = textOf(stored, storedGameKey(mode), docNumber);
  const std::string recordText = textOf(stored, recordKey, recordNumber);
  // A number under the record key counts as a record, so it is reported instead of being taken for
  // none.
  const bool haveRecord = recordNumber || !recordText.empty();
  // Read even when there is a record, because its position checks the replay and its companion
  // texts may need repair.
  DocumentRead doc = readStoredDocument(mode, docText, docNumber, stored, seed);
  out.bestBefore = doc.bestBefore;
  out.bestBeforeDamaged = doc.bestBeforeDamaged;

  if (haveRecord) {
    RecordRead record = readStoredRecord(mode, recordText, recordNumber);
    // The document is written with the record in one flush; an earlier
    // version going on with the game writes the document alone.
    if (record.game && doc.state &&
        (record.game->state.board != doc.state->board || record.game->state.score != doc.state->score)) {
      // For example, a replay ending at score 120 beside a document holding 150 is dropped, and
      // the document is used. Without a readable document there is nothing to compare, and the
      // record stands alone.
      record.game.reset();
      record.error = "its game does not reach the stored position (it was played on without a record)";
    }
    if (record.game) {
      out.document = std::move(doc.document);
      // What of the texts beside it could not be read is still put right.
      out.errors = std::move(doc.errors);
      out.rewrites = std::move(doc.rewrites);
      const GameState& st = record.game->state;
      // A game with no point yet, or one that ended, is nothing to go on with.
      if (st.over || st.score < 1) {
        // The document, errors and rewrites are already in `out`, so repairs are still handed back
        // for a game that is not resumed.
        out.discarded = true;
        return out;
      }
      out.fromRecord = true;
      // Taken while `record` still holds the game; the next line moves it out.
      out.large = record.game->setup.board == BoardKind::square10;
      out.game = std::move(record.game);
      return out;
    }
    // The document gave an answer, so the bad record costs only an error line. The part about
    // going on appears only with a state, since a discarded document leaves no game.
    if (doc.state || doc.discarded) {
      std::string line{"Stored record "};
      line += recordKey;
      line += " cannot be used (";
      line += record.error;
      line += doc.state ? "); going on from the stored document" : ")";
      out.errors.push_back(std::move(line));
    } else {
      // Neither can be read: one reason for the line that keeps them aside.
      std::string why{"its record cannot be used ("};
      why += record.error;
      why += ")";
      why += docText.empty() && !docNumber ? ", and there is no stored document beside it"
                                           : ", nor its document: " + doc.unreadable;
      // Assigned last, because the text just built quotes the document's own reason.
      doc.unreadable = std::move(why);
    }
  }
  append(out.errors, doc.errors);
  out.large = doc.large;
  out.unreadable = std::move(doc.unreadable);
  out.discarded = doc.discarded;
  out.document = std::move(doc.document);
  out.rewrites = std::move(doc.rewrites);
  // Nothing stored, a discarded game and an unreadable one all leave here without a game.
  if (!doc.state) return out;
  // The document holds no moves, so a new record begins at this position. It is given the
  // generator's state after the tray was dealt, not the original seed.
  out.game = recordedFrom(doc.setup, *doc.state, doc.state->rng.state(), header);
  return out;
}

}  // namespace varnel
