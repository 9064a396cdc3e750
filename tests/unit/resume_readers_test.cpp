// The readers that turn a stored game back into a game, as plain functions:
// tables of stored texts and what a resume makes of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "persistence/game_doc.h"
#include "persistence/mode_state.h"
#include "persistence/resume.h"
#include "rules/game.h"
#include "rules/game_setup.h"
#include "rules/record.h"
#include "rules/rules.h"
#include "rules/shape.h"
#include "rules/time_bar.h"

namespace varnel {
namespace {

// These numbers serve twice: setupOf casts them straight to GameMode, and the documents below
// spell the same values out as modeId text. A change to the enum has to be followed in both
// places, since nothing ties the texts to these constants.
constexpr int kClassic = 0, kHexa = 3, kBoom = 6, kTime = 9;

// The setup the game plays a mode on: the rule core's.
GameSetup setupOf(int modeId, bool large) {
  // The cast takes the number as it is, with no check that a mode of that value exists, so callers
  // pass a constant from above or int() of a real mode.
  const GameMode mode = GameMode(modeId);
  // Hexa is tested first because it has one board here: `large` has no effect on it. For the other
  // modes `large` picks 10x10 over 8x8.
  return setupFor(mode, mode == GameMode::hexa ? BoardKind::hex : large ? BoardKind::square10 : BoardKind::square8);
}

// The gem is passed as text rather than a number so that a case can store what the reader must
// refuse, such as "x" or "-1". Row and column are ints, so the cases with an unreadable row write
// their block element by hand.
std::string cell(int r, int c, const std::string& gem) {
  std::string out{"<block row=\""};
  out += std::to_string(r);
  out += "\" col=\"";
  out += std::to_string(c);
  out += "\"><image id=\"";
  out += gem;
  out += "\"/></block>";
  return out;
}

// A stored document as the game writes it; `mode` is the whole currentMode
// attribute list.
std::string document(const std::string& score, const std::string& mode, const std::string& cells,
                     const std::string& tray = "BarH3(Clone)") {
  // The score too is plain text, which lets a case store "-5" or "12x". Nothing is escaped here: a
  // caller that passes a quote or an angle bracket changes the structure of the document.
  std::string out{"<?xml version=\"1.0\"?><resources><totalScore score=\"\"/><currentScore score=\""};
  out += score;
  out += "\"/><timerValue time=\"\"/><currentMode ";
  out += mode;
  // The first tray slot takes the name passed in and the other two stay unnamed, so a game resumed
  // from this document needs at least two slots dealt before it holds three pieces.
  out += "/><suggestedObject1 objectName=\"";
  out += tray;
  out += "\" colour=\"2\"/><suggestedObject2 objectName=\"\"/><suggestedObject3 objectName=\"\"/>";
  out += cells;
  out += "</resources>";
  return out;
}

// "r,c:counter" per bomb.
std::vector<std::string> bombsText(const std::vector<Bomb>& bombs) {
  // The order of the list is kept, so comparing the result with an expected list checks the order
  // of the bombs as well as their cells and counters. A bomb on row 5, column 5 with counter 6
  // becomes "5,5:6".
  std::vector<std::string> out;
  for (const Bomb& b : bombs) {
    std::string t = std::to_string(b.cell.row);
    t += ',';
    t += std::to_string(b.cell.col);
    t += ':';
    t += std::to_string(b.counter);
    out.push_back(t);
  }
  return out;
}

// One line holding the part is enough, and other lines may be there too. The cases can therefore
// quote a stable piece of a message and leave out the rest of its wording.
bool mentions(const std::vector<std::string>& lines, const std::string& part) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// ---- The cells ---------------------------------------------------------------

struct CellsCase {
  const char* label;
  std::string cells;
  // Both the board that is read into and the expected one are built from this side, so the same
  // stored cell can be good in one case and off the board in another: 9,9 is ignored at 8 and
  // filled at 10.
  int side;
  std::vector<std::pair<Cell, int>> gems;  // the filled cells and their gems
  // Counts elements that were changed or removed because they could not be read. Cells that are
  // well formed but off the board are reported in the errors and not counted here.
  int repaired;
  const char* error;  // part of an error line, or "" for none
  // googletest looks this function up by argument type when it prints a parameter. Without it a
  // failure would show the case as raw bytes; the other case structs below carry the same function
  // for that reason.
  friend void PrintTo(const CellsCase& c, std::ostream* os) { *os << c.label; }
};

class StoredCellsRead : public ::testing::TestWithParam<CellsCase> {};

TEST_P(StoredCellsRead, FillsTheBoardAndRepairsWhatCannotBeRead) {
  const CellsCase& c = GetParam();
  // The score and mode are filler that makes a complete document; the cells are what varies. A
  // parse failure has to end the test here, as there would be no document to read cells from.
  auto parsed = plat::XmlDocument::parse(document("5", "modeId=\"0\"", c.cells));
  ASSERT_TRUE(parsed.ok);
  plat::XmlDocument doc = std::move(parsed.document);
  // The read works on `doc` itself and leaves its repairs there, which is why the document is held
  // in a variable: the second read further down goes over the same, by then repaired, document.
  const StoredCells read = readStoredCells(doc, BoardModel::square(c.side));
  // Expected cells are filled into an empty board and the boards compared whole, so a gem that
  // turns up in a cell the case does not list fails the test as surely as a missing one.
  BoardModel expected = BoardModel::square(c.side);
  for (const auto& [at, gem] : c.gems) expected.fill(at.row, at.col, gem);
  EXPECT_EQ(read.board, expected);
  EXPECT_EQ(read.repaired, c.repaired);
  if (*c.error) {
    // This check can fail with no errors at all, so the message tests for an empty list before it
    // takes the first line.
    EXPECT_TRUE(mentions(read.errors, c.error)) << (read.errors.empty() ? "no error" : read.errors[0]);
  } else {
    // The index needs no such test: googletest evaluates the streamed part when the check has
    // failed, and then the list has at least one line.
    EXPECT_TRUE(read.errors.empty()) << read.errors[0];
  }
  // What was repaired reads back clean.
  const StoredCells again = readStoredCells(doc, BoardModel::square(c.side));
  // No repairs the second time means the first read wrote its fixes into the document. Off-board
  // cells may still be reported again, so the errors are not compared here.
  EXPECT_EQ(again.repaired, 0);
  EXPECT_EQ(again.board, expected);
}

// Gem 0 in the good case is a stored empty cell, neither filled nor repaired. The huge row is 2 to
// the power 32, which cut to 32 bits would be 0 and land on a real row; it has to be refused
// instead. In the larger-board case, 9,9 and 0,8 both lie outside rows and columns 0 to 7, giving
// "2 stored cells" and no repair, while 0,0 is still read. Tests are named by index because
// googletest does not accept the spaces and punctuation of the labels in a name.
INSTANTIATE_TEST_SUITE_P(
    Stored, StoredCellsRead,
    ::testing::Values(
        CellsCase{
            "good cells", cell(0, 0, "3") + cell(7, 7, "6") + cell(2, 2, "0"), 8, {{{0, 0}, 3}, {{7, 7}, 6}}, 0, ""},
        CellsCase{"a gem id past 6 is empty", cell(1, 1, "7") + cell(1, 2, "1"), 8, {{{1, 2}, 1}}, 1, "gem id '7'"},
        CellsCase{"a negative gem id is empty", cell(1, 1, "-1"), 8, {}, 1, "gem id '-1'"},
        CellsCase{"a gem id that is no number", cell(3, 3, "x"), 8, {}, 1, "gem id 'x'"},
        CellsCase{"a huge gem id", cell(3, 3, "99999999999999"), 8, {}, 1, "gem id '99999999999999'"},
        CellsCase{"a row that is no number is removed",
                  "<block row=\"a\" col=\"1\"><image id=\"2\"/></block>",
                  8,
                  {},
                  1,
                  "row 'a'"},
        CellsCase{"a huge row is removed",
                  "<block row=\"4294967296\" col=\"1\"><image id=\"2\"/></block>",
                  8,
                  {},
                  1,
                  "cannot be read"},
        CellsCase{"cells of a larger board are ignored",
                  cell(9, 9, "2") + cell(0, 8, "2") + cell(0, 0, "1"),
                  8,
                  {{{0, 0}, 1}},
                  0,
                  "2 stored cells are not cells of this board"},
        CellsCase{"a 10x10 board takes them", cell(9, 9, "2") + cell(0, 8, "2"), 10, {{{9, 9}, 2}, {{0, 8}, 2}}, 0, ""},
        CellsCase{"negative cells are ignored", cell(-1, 0, "2"), 8, {}, 0, "not cells of this board"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// An element with gem 0 and no element at all both leave the cell empty on the board, so the board
// cannot tell them apart. storedAt does, with 0 for the first and -1 for the second.
TEST(StoredCellsRead, KnowsACellWithoutAnElementFromAnEmptyOne) {
  auto parsed = plat::XmlDocument::parse(document("5", "modeId=\"0\"", cell(0, 0, "0") + cell(0, 1, "4")));
  ASSERT_TRUE(parsed.ok);
  const StoredCells read = readStoredCells(parsed.document, BoardModel::square(8));
  EXPECT_EQ(read.storedAt(0, 0), 0);
  EXPECT_EQ(read.storedAt(0, 1), 4);
  EXPECT_EQ(read.storedAt(0, 2), -1);
  // Rows run from 0 to 7 here, so 8 is one past the end and -1 one before the start. Both must
  // answer -1 like a missing element rather than index outside the stored cells.
  EXPECT_EQ(read.storedAt(8, 0), -1);
  EXPECT_EQ(read.storedAt(-1, 0), -1);
}

// ---- The boom and time texts ---------------------------------------------------

TEST(StoredBoomRead, LeavesOutBombsOffTheBoardAndGivesTheCleanText) {
  const BoardModel board = BoardModel::square(8);
  // Split at the stars, the text holds the placement count, the number of bombs, and then four
  // fields for each bomb, the third being its counter and the fourth its cell. Here that is 2
  // placements and 1 bomb, with counter 5 on cell 1,1.
  const StoredBoom good = readStoredBoom("2*1*0*0*5*Block_1_1", "DataBoomMode_8", board);
  EXPECT_TRUE(good.errors.empty());
  // A readable text is left as stored even though it names its cell in the older Block_ spelling:
  // the spelling alone is no reason to rewrite it.
  EXPECT_FALSE(good.rewrite);
  EXPECT_EQ(good.state.countPlaceBlock, 2);
  ASSERT_EQ(good.state.bombs.size(), 1u);

  // Row 8 does not exist on an 8x8 board, so the second bomb goes and the first stays. The number
  // of bombs in the rewritten text has to fall from 2 to 1 with it, or the next read would look
  // for fields that are no longer there.
  const StoredBoom off = readStoredBoom("2*2*0*0*5*Block_1_1*0*0*4*Block_8_0", "DataBoomMode_8", board);
  EXPECT_EQ(off.state.bombs.size(), 1u);
  EXPECT_TRUE(mentions(off.errors, "DataBoomMode_8: bomb on 8,0 is not on this board"));
  // An ASSERT, because the next line reads through the optional.
  ASSERT_TRUE(off.rewrite);
  EXPECT_EQ(*off.rewrite, "2*1*0*0*5*1,1") << "rewritten with cells, not picture names";

  // Two bombs need eight fields and five follow. The list is then dropped as a whole, including
  // the first bomb whose four fields are complete, while the placement count is kept: the clean
  // text is "2*0".
  const StoredBoom cut = readStoredBoom("2*2*0*0*5*Block_1_1*0", "DataBoomMode_8", board);
  EXPECT_TRUE(cut.state.bombs.empty());
  ASSERT_TRUE(cut.rewrite);
  EXPECT_EQ(*cut.rewrite, "2*0");
}

struct BombsCase {
  const char* label;
  std::vector<BombRecord> records;
  std::vector<std::string> bombs;
  // Compared as an exact number, unlike the messages in the cells cases, so a bomb dropped without
  // a report and one reported twice both show up.
  int errors;
  friend void PrintTo(const BombsCase& c, std::ostream* os) { *os << c.label; }
};

class RestoredBombsRead : public ::testing::TestWithParam<BombsCase> {};

// Works on records that have already been parsed, after the step tested above. What is checked
// here is whether each record fits the board: its cell is filled, no earlier record took that
// cell, and its counter is at least 1.
TEST_P(RestoredBombsRead, KeepsOneBombPerFilledCellWithACounter) {
  const BombsCase& c = GetParam();
  // Cells 1,1 and 2,2 are the two filled ones, and the table below is written against them. Any
  // other cell on the board stands for an empty one.
  BoardModel board = BoardModel::square(8);
  board.fill(1, 1, 2);
  board.fill(2, 2, 3);
  const RestoredBombs read = restoredBombs(c.records, board);
  EXPECT_EQ(bombsText(read.bombs), c.bombs);
  EXPECT_EQ(int(read.errors.size()), c.errors);
}

// Off-board records raise no error here because readStoredBoom reports them when it reads the
// text. In the doubled case counters 5 and 3 compete for cell 1,1; the first record wins, leaving
// "1,1:5" and one error. In the last case both cells are filled, so it is the counters 0 and -4
// alone that get the records refused, one error each.
INSTANTIATE_TEST_SUITE_P(
    Records, RestoredBombsRead,
    ::testing::Values(BombsCase{"on filled cells", {{0, 0, 5, {1, 1}}, {0, 0, 9, {2, 2}}}, {"1,1:5", "2,2:9"}, 0},
                      BombsCase{"on an empty cell", {{0, 0, 5, {3, 3}}}, {}, 1},
                      BombsCase{"off the board, quietly", {{0, 0, 5, {8, 8}}, {0, 0, 5, {-1, 0}}}, {}, 0},
                      BombsCase{"doubled: the first stays", {{0, 0, 5, {1, 1}}, {0, 0, 3, {1, 1}}}, {"1,1:5"}, 1},
                      BombsCase{"a counter below 1", {{0, 0, 0, {1, 1}}, {0, 0, -4, {2, 2}}}, {}, 2}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// Three outcomes are told apart: a usable fill, nothing stored, and a text that is no fill. The
// last sets `clear` and reports an error, while nothing stored is an ordinary state with neither.
TEST(StoredTimeFillRead, AFillFromZeroToOneOrNothing) {
  struct Case {
    const char* text;
    std::optional<float> fill;
    bool clear;
  };
  // Both ends of the range are fills, so "0" gives a fill of 0 and not a missing one. 1e99 is far
  // beyond what a float can hold and has to be turned down like 1.5, not become infinity. The
  // value 0.5 is exact in binary, which lets the fills be compared with plain equality.
  const Case cases[] = {{"", std::nullopt, false},   {"0.5", 0.5f, false},        {"1", 1.0f, false},
                        {"0", 0.0f, false},          {"1.5", std::nullopt, true}, {"-0.1", std::nullopt, true},
                        {"abc", std::nullopt, true}, {"1e99", std::nullopt, true}};
  for (const Case& c : cases) {
    const StoredTimeFill read = readStoredTimeFill(c.text, "DataTimeMode_8");
    EXPECT_EQ(read.fill, c.fill) << "'" << c.text << "'";
    EXPECT_EQ(read.clear, c.clear) << "'" << c.text << "'";
    // Ties the two results together: an error is reported exactly when the text is to be cleared.
    EXPECT_EQ(read.errors.empty(), !c.clear) << "'" << c.text << "'";
  }
}

// ---- The document's own checks ------------------------------------------------

TEST(StoredDocument, TheModeTheKeyBelongsToIsWrittenIn) {
  // The document is read under the boom key in each case. The key decides the mode, and the modeId
  // inside is corrected to agree with it.
  struct Case {
    const char* mode;
    bool rewritten;
    const char* error;
  };
  // 99999999999 is made of digits but does not fit a 32-bit int, so it is reported like "x". An
  // empty modeId makes no claim to another mode and is left alone, without a rewrite.
  const Case cases[] = {{"modeId=\"6\"", false, ""},
                        {"modeId=\"0\"", true, "names mode '0'; read as boom"},
                        {"modeId=\"x\"", true, "mode 'x' is not a number; resumed in boom"},
                        {"modeId=\"99999999999\"", true, "is not a number"},
                        {"modeId=\"\"", false, ""}};
  for (const Case& c : cases) {
    auto parsed = plat::XmlDocument::parse(document("5", c.mode, cell(0, 0, "1")));
    ASSERT_TRUE(parsed.ok);
    const ModeClaim claim = claimForMode(parsed.document, kBoom, "GameDataboom", "boom");
    EXPECT_EQ(claim.rewritten, c.rewritten) << c.mode;
    if (*c.error) {
      EXPECT_TRUE(mentions(claim.errors, c.error)) << c.mode;
    }
    if (c.rewritten) {
      // The attribute is read back from the same document that was passed in, so this shows that
      // the claim was corrected in place. "6" is kBoom in the form the document stores.
      EXPECT_EQ(gamedoc::fixed(parsed.document, "currentMode").attribute("modeId"), "6");
    }
  }
}

TEST(StoredDocument, ResumableBoardSizeAndScoreErrors) {
  struct Case {
    std::string text;
    bool resumable;
    // Three answers are possible: true for 10x10, false for 8x8, and no value when the document
    // does not settle it. The last must not be confused with false, so the whole optional is
    // compared.
    std::optional<bool> large;
    const char* scoreError;
  };
  // The board attribute is taken when present. Without it a cell on row 9 proves a 10x10 board,
  // while one on row 1 fits either size and leaves the question open. A game with score 0 or with
  // no cells is not resumable. A score of 99999999999 is past the largest 32-bit int, so it is
  // reported and read as 2147483647, and the game can still be resumed; "x" has no such reading.
  const Case cases[] = {
      {document("5", "modeId=\"0\" board=\"8\"", cell(0, 0, "1")), true, false, ""},
      {document("5", "modeId=\"0\" board=\"10\"", cell(0, 0, "1")), true, true, ""},
      {document("5", "modeId=\"0\"", cell(9, 0, "1")), true, true, ""},
      {document("5", "modeId=\"0\"", cell(1, 0, "1")), true, std::nullopt, ""},
      {document("0", "modeId=\"0\"", cell(1, 0, "1")), false, std::nullopt, ""},
      {document("5", "modeId=\"0\"", ""), false, std::nullopt, ""},
      {document("x", "modeId=\"0\"", cell(1, 0, "1")), false, std::nullopt, "is not a number"},
      {document("99999999999", "modeId=\"0\"", cell(1, 0, "1")), true, std::nullopt, "read as 2147483647"},
  };
  for (const Case& c : cases) {
    auto parsed = plat::XmlDocument::parse(c.text);
    ASSERT_TRUE(parsed.ok);
    EXPECT_TRUE(isGameDocument(parsed.document));
    // The checks are asked separately of one document, as each answers on its own: the document
    // with score "x" still counts as a game document although it cannot be resumed.
    EXPECT_EQ(resumable(parsed.document), c.resumable) << c.text;
    EXPECT_EQ(storedBoardIsLarge(parsed.document), c.large) << c.text;
    const auto errors = storedScoreErrors(parsed.document, "GameDataclassic");
    if (*c.scoreError) {
      EXPECT_TRUE(mentions(errors, c.scoreError)) << c.text;
    } else {
      EXPECT_TRUE(errors.empty()) << c.text;
    }
  }
}

// ---- The whole resume ----------------------------------------------------------

using Store = std::map<std::string, StoredValue>;

// The returned function holds a reference to the store, not a copy, so the store must outlive it.
// A key that is absent gives no value, which the resume can tell from a text that is there but
// empty or broken.
StoredTexts textsOf(const Store& store) {
  return [&store](const std::string& key) -> std::optional<StoredValue> {
    auto it = store.find(key);
    if (it == store.end()) return std::nullopt;
    return it->second;
  };
}

// A classic game of a few drops on the rule core, each at the first cell its
// piece fits: its record and the document the game stores beside it.
struct Played {
  Game game;
  // Both texts are taken from the same final position, so they agree with each other. Cases that
  // need a disagreement alter one of them or pair texts from games of different length.
  std::string record, document;
};
// The play depends on nothing but the seed and the number of drops. Two calls with the same seed
// therefore make the same opening moves, and playedClassic(2) is the start of the game
// playedClassic(4) plays; the case of a record behind its document is built on that.
Played playedClassic(int drops, std::uint64_t seed = 3) {
  Played p;
  p.game = newRecordedGame(GameMode::classic, BoardKind::square8, seed, {"0.1.0", "2025-03-01T12:00:00Z", {}});
  // A drop for which no slot has a fitting piece is passed over without notice, so `drops` is the
  // most that are played. Slots that are already empty give a null shape and are skipped.
  for (int n = 0; n < drops; ++n) {
    bool dropped = false;
    for (int s = 0; s < 3 && !dropped; ++s)
      if (const Shape* shape = shapeIn(p.game.setup, p.game.state, s))
        for (Cell c : p.game.state.board.cells())
          if (canPlace(p.game.state.board, *shape, c.row, c.col)) {
            // `shape` was looked up before this move and the move changes both tray and board, so
            // the break has to leave the cell loop before either is used again. It ends that one
            // loop; the slot loop ends through `dropped`, and a move that was not accepted lets
            // the next slot try.
            dropped = playMove(p.game, Move::dropAt(s, c.row, c.col, 700)).events.accepted;
            break;
          }
  }
  p.record = encodeRecord(p.game.record);
  p.document = storedDocument(p.game.state, p.game.setup, GameMode::classic).toText();
  return p;
}
// Replaces the first match alone and returns the text unchanged when there is none. A case that
// relies on the change would then run on a good text, so the searched part must follow the format
// the encoder writes.
std::string replacedIn(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// A record of a game stored by an earlier version (it goes on from its
// start) whose tray names a piece there is no such piece.
std::string unknownPieceRecord() {
  const GameSetup setup = setupOf(kClassic, false);
  // The game is set up by hand, with one filled cell and a score of 4, instead of being played.
  // The record made from it starts at this position and has no moves to replay.
  GameState st = newGame(setup, 1);
  st.board.fill(0, 0, 1);
  st.score = 4;
  const std::string text = encodeRecord(recordedFrom(setup, st, 1, {"0.1.0", "2025-03-01T12:00:00Z", {}}).record);
  // The tray stores a piece as an index into the catalogue, while the record names it. The name is
  // looked up through the setup so that the search text matches whichever piece seed 1 deals into
  // the first slot.
  const std::string name = "\"piece\":\"" + setup.catalogue[size_t(st.tray[0].kind)].name + "\"";
  return replacedIn(text, name, "\"piece\":\"NoSuchPiece\"");
}

struct ResumeCase {
  const char* label;
  GameMode mode;
  Store store;
  // When this is false the test returns before it compares the size, score, filled cells and the
  // fields after them, so the zeros such cases give there are never looked at.
  bool resumes;
  bool large;
  int score;
  int filled;
  std::vector<std::string> bombs;
  float timeFill;
  // Whether the resumed game has a move to take back. From a document this needs a matching
  // lastMoveData text beside it; from a record the replay itself brings it back.
  bool undo;
  const char* error;       // part of an error line, or ""
  bool keptAside = false;  // unreadable: kept aside, `error` in the reason
  // Tells which of the two stored texts the game came from. The position alone would not show it,
  // since a fallback to the document gives the same score and cells in the record cases.
  bool fromRecord = false;
  friend void PrintTo(const ResumeCase& c, std::ostream* os) { *os << c.label; }
};

class WholeResume : public ::testing::TestWithParam<ResumeCase> {};

// A usable record is preferred. If it is cut, of another mode, behind the document or holds a
// refused move, the document is read instead and the reason goes into `errors`. A stored text that
// leaves no usable game is kept aside with its reason in `unreadable`. Having nothing stored under
// this mode's keys, or a score of 0, also gives no game, but leaves `unreadable` empty.
TEST_P(WholeResume, GivesTheGameTheStoredTextsHold) {
  const ResumeCase& c = GetParam();
  const ResumedGame r = resumeGame(c.mode, textsOf(c.store), 42);
  // The two kinds of trouble are reported in different places: `unreadable` says why there is no
  // game, `errors` lists what was mended or passed over on the way to one.
  if (c.keptAside) {
    EXPECT_NE(r.unreadable.find(c.error), std::string::npos) << "kept aside because: " << r.unreadable;
  } else {
    EXPECT_EQ(r.unreadable, "");
    if (*c.error) {
      EXPECT_TRUE(mentions(r.errors, c.error)) << (r.errors.empty() ? "no error" : r.errors[0]);
    }
  }
  ASSERT_EQ(r.game.has_value(), c.resumes);
  // The line above has already ended the test if the outcome was wrong, so this return is reached
  // by the cases that expect no game. Past it, the game can be read through the optional.
  if (!r.game) return;
  const GameState& st = r.game->state;
  const GameSetup& setup = r.game->setup;
  EXPECT_EQ(setup.mode, c.mode);
  EXPECT_EQ(r.fromRecord, c.fromRecord);
  EXPECT_EQ(r.large, c.large);
  // The expected height comes from the setup for the reported size, so `large` and the board
  // itself must agree: a game marked large on an 8-row board fails here.
  EXPECT_EQ(st.board.rows(), setupOf(int(c.mode), r.large).emptyBoard.rows());
  EXPECT_EQ(st.score, c.score);
  EXPECT_EQ(st.board.filledCount(), c.filled);
  EXPECT_EQ(bombsText(st.bombs), c.bombs);
  EXPECT_FLOAT_EQ(st.timeFill, c.timeFill);
  EXPECT_EQ(st.canUndo(), c.undo);
  // The tray holds pieces of the catalogue; read from a document, three:
  // a slot whose name is empty or unknown is dealt anew.
  if (c.fromRecord) {
    // A replay leaves the tray as the moves left it, possibly with one or two pieces, so three
    // cannot be demanded here.
    EXPECT_GE(st.pieces(), 1);
  } else {
    EXPECT_EQ(st.pieces(), 3);
  }
  for (const TraySlot& t : st.tray)
    if (!t.empty()) {
      // `kind` is used as an index into the catalogue, as unknownPieceRecord does above, so a
      // value at or past its size would read outside it.
      EXPECT_LT(t.kind, int(setup.catalogue.size()));
    }
  // Its record leads to it: replayed, it is the same game.
  const GameRead again = gameFromRecord(r.game->record);
  ASSERT_TRUE(again.game) << again.error;
  EXPECT_TRUE(again.game->state.sameGame(st));
}

// Three filled cells, which is why most cases expect 3. All of them fit both square sizes, so a
// document with these cells and no board attribute does not settle its size, and such a classic
// game resumes on the 8x8 board.
const std::string kCells = cell(0, 0, "1") + cell(0, 1, "2") + cell(5, 5, "3");
const std::string kClassicKey = "GameDataclassic";
const std::string kRecordKey = "GameRecordclassic";
// Constants of one source file are initialized in the order they are declared, so this must stay
// above the two that read from it. The four drops are played while the program starts, before any
// test runs.
const Played kPlayed = playedClassic(4);
// Score and filled cells are read from the played game and not written as numbers, so the cases
// stay right when the scoring or the dealing of pieces changes.
const int kPlayedScore = kPlayed.game.state.score;
const int kPlayedFilled = kPlayed.game.state.board.filledCount();

// In the boom case with five bombs, cell 0,0 with counter 4 is kept. The second bomb is on the
// same cell, 12,3 is off the board, 4,4 is empty, and 0,1 is filled but has counter 0, which
// leaves "0,0:4". The case of 10x10 cells on an 8 board adds 9,9 to kCells and still counts 3,
// because the stated size rules over the cells. The refused-move case puts a bomb booster on an
// empty board in front of the first drop, so the replay already stops at move 1.
INSTANTIATE_TEST_SUITE_P(
    Stored, WholeResume,
    ::testing::Values(
        ResumeCase{"a good classic game",
                   GameMode::classic,
                   {{kClassicKey, document("12", "modeId=\"0\" board=\"8\"", kCells)}},
                   true,
                   false,
                   12,
                   3,
                   {},
                   0,
                   false,
                   ""},
        ResumeCase{"a cut document is kept aside",
                   GameMode::classic,
                   {{kClassicKey, document("12", "modeId=\"0\"", kCells).substr(0, 120)}},
                   false,
                   false,
                   0,
                   0,
                   {},
                   0,
                   false,
                   "not XML",
                   true},
        ResumeCase{"no document", GameMode::classic, {}, false, false, 0, 0, {}, 0, false, ""},
        ResumeCase{"only another mode's game",
                   GameMode::classic,
                   {{"GameDataboom", document("12", "modeId=\"6\"", kCells)}},
                   false,
                   false,
                   0,
                   0,
                   {},
                   0,
                   false,
                   ""},
        ResumeCase{"not a game document is kept aside",
                   GameMode::classic,
                   {{kClassicKey, "<pieces/>"}},
                   false,
                   false,
                   0,
                   0,
                   {},
                   0,
                   false,
                   "not a stored game",
                   true},
        ResumeCase{"a negative score is kept aside",
                   GameMode::classic,
                   {{kClassicKey, document("-5", "modeId=\"0\" board=\"8\"", kCells)}},
                   false,
                   false,
                   0,
                   0,
                   {},
                   0,
                   false,
                   "score '-5' is negative",
                   true},
        ResumeCase{"a score that is no number is kept aside",
                   GameMode::classic,
                   {{kClassicKey, document("12x", "modeId=\"0\" board=\"8\"", kCells)}},
                   false,
                   false,
                   0,
                   0,
                   {},
                   0,
                   false,
                   "score '12x' is not a number",
                   true},
        ResumeCase{"a document stored as a number is kept aside",
                   GameMode::classic,
                   {{kClassicKey, std::int32_t{12}}},
                   false,
                   false,
                   0,
                   0,
                   {},
                   0,
                   false,
                   "a number",
                   true},
        ResumeCase{"a board of no size the mode has is kept aside",
                   GameMode::classic,
                   {{kClassicKey, document("12", "modeId=\"0\" board=\"9\"", kCells)}},
                   false,
                   false,
                   0,
                   0,
                   {},
                   0,
                   false,
                   "board '9'",
                   true},
        ResumeCase{"a record naming an unknown piece, and no document, is kept aside",
                   GameMode::classic,
                   {{kRecordKey, unknownPieceRecord()}},
                   false,
                   false,
                   0,
                   0,
                   {},
                   0,
                   false,
                   "no stored document",
                   true},
        ResumeCase{"a score of 0",
                   GameMode::classic,
                   {{kClassicKey, document("0", "modeId=\"0\"", kCells)}},
                   false,
                   false,
                   0,
                   0,
                   {},
                   0,
                   false,
                   ""},
        ResumeCase{"a huge score stops at the largest int",
                   GameMode::classic,
                   {{kClassicKey, document("99999999999", "modeId=\"0\"", kCells)}},
                   true,
                   false,
                   2147483647,
                   3,
                   {},
                   0,
                   false,
                   "out of range"},
        ResumeCase{"another mode's modeId is read as the key's",
                   GameMode::classic,
                   {{kClassicKey, document("7", "modeId=\"6\" board=\"8\"", kCells)}},
                   true,
                   false,
                   7,
                   3,
                   {},
                   0,
                   false,
                   "names mode '6'; read as classic"},
        ResumeCase{"a 10x10 game",
                   GameMode::classic,
                   {{kClassicKey, document("7", "modeId=\"0\" board=\"10\"", kCells + cell(9, 9, "4"))}},
                   true,
                   true,
                   7,
                   4,
                   {},
                   0,
                   false,
                   ""},
        ResumeCase{"the wrong size: 10x10 cells on a board said to be 8",
                   GameMode::classic,
                   {{kClassicKey, document("7", "modeId=\"0\" board=\"8\"", kCells + cell(9, 9, "4"))}},
                   true,
                   false,
                   7,
                   3,
                   {},
                   0,
                   false,
                   "not cells of this board"},
        ResumeCase{"boom: bombs off the board, doubled, on empty cells and with no counter",
                   GameMode::boom,
                   {{"GameDataboom", document("9", "modeId=\"6\" board=\"8\"", kCells)},
                    {"DataBoomMode_8",
                     "3*5*0*0*4*Block_0_0*0*0*6*Block_0_0*0*0*2*Block_12_3*0*0*7*Block_4_4*0*0*0*Block_0_1"}},
                   true,
                   false,
                   9,
                   3,
                   {"0,0:4"},
                   0,
                   false,
                   "DataBoomMode_8: bomb on 12,3"},
        ResumeCase{"boom: bombs written as cells",
                   GameMode::boom,
                   {{"GameDataboom", document("9", "modeId=\"6\" board=\"8\"", kCells)},
                    {"DataBoomMode_8", "3*2*0*0*4*0,0*0*0*6*5,5"}},
                   true,
                   false,
                   9,
                   3,
                   {"0,0:4", "5,5:6"},
                   0,
                   false,
                   ""},
        ResumeCase{"boom: the other board's text is not read",
                   GameMode::boom,
                   {{"GameDataboom", document("9", "modeId=\"6\" board=\"8\"", kCells)},
                    {"DataBoomMode_10", "3*1*0*0*4*Block_0_0"}},
                   true,
                   false,
                   9,
                   3,
                   {},
                   0,
                   false,
                   ""},
        ResumeCase{"boom: a text cut short keeps no bomb",
                   GameMode::boom,
                   {{"GameDataboom", document("9", "modeId=\"6\" board=\"8\"", kCells)},
                    {"DataBoomMode_8", "3*2*0*0*4*Block_0_0"}},
                   true,
                   false,
                   9,
                   3,
                   {},
                   0,
                   false,
                   "fields where"},
        ResumeCase{"time: the stored fill",
                   GameMode::time,
                   {{"GameDatatime", document("9", "modeId=\"9\" board=\"10\"", kCells)}, {"DataTimeMode_10", "0.25"}},
                   true,
                   true,
                   9,
                   3,
                   {},
                   0.25f,
                   false,
                   ""},
        ResumeCase{"time: a fill past 1 starts the bar empty",
                   GameMode::time,
                   {{"GameDatatime", document("9", "modeId=\"9\" board=\"8\"", kCells)}, {"DataTimeMode_8", "1e9"}},
                   true,
                   false,
                   9,
                   3,
                   {},
                   0,
                   false,
                   "DataTimeMode_8 '1e9' is not a fill"},
        ResumeCase{"an empty tray is dealt",
                   GameMode::classic,
                   {{kClassicKey, document("9", "modeId=\"0\" board=\"8\"", kCells, "")}},
                   true,
                   false,
                   9,
                   3,
                   {},
                   0,
                   false,
                   ""},
        ResumeCase{"a tray of an unknown name and empty ones holds three pieces",
                   GameMode::classic,
                   {{kClassicKey, document("9", "modeId=\"0\" board=\"8\"", kCells, "NoSuchPiece")}},
                   true,
                   false,
                   9,
                   3,
                   {},
                   0,
                   false,
                   ""},
        ResumeCase{"the undo snapshot of this game",
                   GameMode::classic,
                   {{kClassicKey, document("9", "modeId=\"0\" board=\"8\"", kCells)},
                    {"lastMoveData", document("6", "modeId=\"0\" board=\"8\"", cell(0, 0, "1"))}},
                   true,
                   false,
                   9,
                   3,
                   {},
                   0,
                   true,
                   ""},
        ResumeCase{"an undo snapshot that does not parse",
                   GameMode::classic,
                   {{kClassicKey, document("9", "modeId=\"0\" board=\"8\"", kCells)}, {"lastMoveData", "<res"}},
                   true,
                   false,
                   9,
                   3,
                   {},
                   0,
                   false,
                   "lastMoveData cannot be read"},
        ResumeCase{"an undo snapshot of the other board",
                   GameMode::classic,
                   {{kClassicKey, document("9", "modeId=\"0\" board=\"8\"", kCells)},
                    {"lastMoveData", document("6", "modeId=\"0\" board=\"10\"", cell(0, 0, "1"))}},
                   true,
                   false,
                   9,
                   3,
                   {},
                   0,
                   false,
                   "not one of this game"},
        ResumeCase{"an undo snapshot of another mode",
                   GameMode::classic,
                   {{kClassicKey, document("9", "modeId=\"0\" board=\"8\"", kCells)},
                    {"lastMoveData", document("6", "modeId=\"9\" board=\"8\"", cell(0, 0, "1"))}},
                   true,
                   false,
                   9,
                   3,
                   {},
                   0,
                   false,
                   "not one of this game"},
        ResumeCase{"hexa",
                   GameMode::hexa,
                   {{"GameDatahexa", document("9", "modeId=\"3\"", cell(0, 2, "1") + cell(4, 4, "2"))}},
                   true,
                   false,
                   9,
                   2,
                   {},
                   0,
                   false,
                   ""},
        ResumeCase{"a record and its document: the record is replayed",
                   GameMode::classic,
                   {{kRecordKey, kPlayed.record}, {kClassicKey, kPlayed.document}},
                   true,
                   false,
                   kPlayedScore,
                   kPlayedFilled,
                   {},
                   0,
                   true,
                   "",
                   false,
                   true},
        ResumeCase{"a record alone",
                   GameMode::classic,
                   {{kRecordKey, kPlayed.record}},
                   true,
                   false,
                   kPlayedScore,
                   kPlayedFilled,
                   {},
                   0,
                   true,
                   "",
                   false,
                   true},
        ResumeCase{"a record cut short: the document is used",
                   GameMode::classic,
                   {{kRecordKey, kPlayed.record.substr(0, kPlayed.record.size() / 2)}, {kClassicKey, kPlayed.document}},
                   true,
                   false,
                   kPlayedScore,
                   kPlayedFilled,
                   {},
                   0,
                   false,
                   "Stored record GameRecordclassic cannot be used (not JSON"},
        ResumeCase{
            "a record of another mode: the document is used",
            GameMode::classic,
            {{kRecordKey, replacedIn(kPlayed.record, "\"classic\"", "\"time\"")}, {kClassicKey, kPlayed.document}},
            true,
            false,
            kPlayedScore,
            kPlayedFilled,
            {},
            0,
            false,
            "it is a time game"},
        ResumeCase{"a record stored as a number: the document is used",
                   GameMode::classic,
                   {{kRecordKey, std::int32_t{7}}, {kClassicKey, kPlayed.document}},
                   true,
                   false,
                   kPlayedScore,
                   kPlayedFilled,
                   {},
                   0,
                   false,
                   "a number, not a record"},
        ResumeCase{"a record behind its document (played on by an earlier version): the document is used",
                   GameMode::classic,
                   {{kRecordKey, playedClassic(2).record}, {kClassicKey, kPlayed.document}},
                   true,
                   false,
                   kPlayedScore,
                   kPlayedFilled,
                   {},
                   0,
                   false,
                   "does not reach the stored position"},
        ResumeCase{"a record whose move is refused: the document is used",
                   GameMode::classic,
                   {{kRecordKey, replacedIn(kPlayed.record, "{\"slot\":",
                                            "{\"booster\":\"bomb\",\"row\":0,\"col\":0,\"ms\":0},{\"slot\":")},
                    {kClassicKey, kPlayed.document}},
                   true,
                   false,
                   kPlayedScore,
                   kPlayedFilled,
                   {},
                   0,
                   false,
                   "move 1: the bomb booster needs a filled cell"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// Seeded games played on the rule core, stored after every drop as the game
// stores them, and resumed: the same game comes back, and its undo point;
// from its record, and from its document alone (as an earlier version
// stored it).
class StoredRoundTrip : public ::testing::TestWithParam<std::pair<GameMode, bool>> {};

// The stored texts are built with the same encoders and keys the resume expects, so a change to
// one side of the format alone shows up here, at the first seed and move where the two part.
TEST_P(StoredRoundTrip, EveryStoredPositionResumesAsTheSameGame) {
  const auto [mode, large] = GetParam();
  const GameSetup setup = setupOf(int(mode), large);
  const BoardKind board = setup.board;
  // Without these flags the test could pass on games in which no bomb or undo point ever came up.
  // They are checked after all the seeds have been played.
  bool sawBombs = false, sawUndo = false;
  for (std::uint64_t seed = 1; seed <= 6; ++seed) {
    Game game = newRecordedGame(mode, board, seed, {"0.1.0", "2025-03-01T12:00:00Z", {}});
    // The choice of moves has its own generator. Drawing from the game's would change the pieces
    // it deals, and the replay, which does not make these choices, would end up elsewhere.
    GameRng pick(seed * 7919);
    for (int move = 0; move < 60 && !game.state.over; ++move) {
      // A reference and not a copy: after playMove below, `st` shows the position the move led to,
      // and that is the one stored and compared.
      const GameState& st = game.state;
      // Collects each pair of slot and cell where a piece fits, so that the pick is even over all
      // legal drops and does not favour the first slot.
      std::vector<std::pair<int, Cell>> fits;
      for (int s = 0; s < 3; ++s)
        if (const Shape* shape = shapeIn(setup, st, s))
          for (Cell c : st.board.cells())
            if (canPlace(st.board, *shape, c.row, c.col)) fits.push_back({s, c});
      if (fits.empty()) break;
      // The pair is copied out before the move is played, so the choice stays fixed while the
      // board and tray change.
      const auto [slot, at] = fits[size_t(pick.below(int(fits.size())))];
      playMove(game, Move::dropAt(slot, at.row, at.col, pick.below(5000)));
      // A bar that the drop has filled is collapsed at once, so the position stored below is the
      // one after the collapse.
      if (setup.timed && barFull(game.state)) playMove(game, Move::collapseBar());
      if (game.state.over) break;
      // The same position goes through twice. The second time the record is left out of the store,
      // which forces the document path that would otherwise hardly be used while the record is
      // good.
      for (const bool withRecord : {true, false}) {
        SCOPED_TRACE(withRecord ? "from the record" : "from the document");
        Store store;
        store[storedGameKey(mode)] = storedDocument(st, setup, mode).toText();
        if (withRecord) store[storedRecordKey(mode)] = encodeRecord(game.record);
        // The key carries the board size, as in DataBoomMode_8 and DataBoomMode_10, so `large` has
        // to match the board or the resume would not find the bombs.
        if (setup.boom) store[companionKey(kBoomModeStem, large)] = formatBoomState(boomStateOf(st));
        // The bar goes in as a fraction from 0 to 1 in text form. It is taken from barNow and not
        // straight from timeFill, and the comparison below uses barNow on both sides as well.
        if (setup.timed) store[companionKey(kTimeModeStem, large)] = formatNumber(barFraction(barNow(st)));
        if (st.undo) store[kLastMoveKey] = storedDocument(*st.undo, setup, mode).toText();
        const ResumedGame r = resumeGame(mode, textsOf(store), seed);
        ASSERT_TRUE(r.game) << "seed " << seed << " move " << move;
        // Nothing was damaged, so any error line is a failure, even one the resume recovered from.
        EXPECT_TRUE(r.errors.empty()) << r.errors[0];
        EXPECT_EQ(r.fromRecord, withRecord);
        EXPECT_EQ(r.large, large);
        const GameState& back = r.game->state;
        sawBombs = sawBombs || !back.bombs.empty();
        sawUndo = sawUndo || back.canUndo();
        EXPECT_EQ(back.board, st.board) << "seed " << seed << " move " << move;
        for (int s = 0; s < 3; ++s) {
          // From the document alone an emptied slot is dealt anew, so its piece cannot be
          // predicted and is left out. With the record each slot must match, the empty ones
          // included.
          if (withRecord || !st.tray[size_t(s)].empty()) {
            EXPECT_EQ(back.tray[size_t(s)], st.tray[size_t(s)]);
          }
        }
        EXPECT_EQ(back.score, st.score);
        EXPECT_EQ(back.bombs, st.bombs);
        EXPECT_EQ(back.placements, st.placements);
        EXPECT_EQ(barNow(back), barNow(st));
        ASSERT_EQ(back.canUndo(), st.canUndo());
        EXPECT_EQ(back.undo->board, st.undo->board);
        EXPECT_EQ(back.undo->score, st.undo->score);
        EXPECT_EQ(back.undo->bombs, st.undo->bombs);
        // These are asked of the record path alone: it replays the moves, so the generator must
        // stand exactly where it did and the list of moves must be the same.
        if (withRecord) {
          EXPECT_TRUE(back.sameGame(st));
          EXPECT_EQ(back.rng, st.rng);
          EXPECT_EQ(r.game->record.moves, game.record.moves);
        }
        // Stops at the first position that differs. Later moves build on the same game and would
        // mostly repeat the failure many times over.
        if (::testing::Test::HasFailure()) return;
      }
    }
  }
  EXPECT_TRUE(sawUndo);
  // Works in both directions: boom games must have shown a bomb at some point, and in the other
  // modes none may ever appear.
  EXPECT_EQ(sawBombs, setup.boom);
}

// The second value is `large`. Hexa is listed with false, which is also what the resume must
// report for it.
INSTANTIATE_TEST_SUITE_P(Modes, StoredRoundTrip,
                         ::testing::Values(std::pair{GameMode::classic, false}, std::pair{GameMode::classic, true},
                                           std::pair{GameMode::hexa, false}, std::pair{GameMode::boom, false},
                                           std::pair{GameMode::boom, true}, std::pair{GameMode::time, true}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

// The property: over seeded plays of every mode and board, with every kind
// of move (drops, boosters, undos, collapses, second chances), the game
// stored after each move as the game stores it decodes to the same game:
// decode(encode(s)) is s, its generator, undo point, bar and record too.
class GameRoundTrip : public ::testing::TestWithParam<std::pair<GameMode, BoardKind>> {};

TEST_P(GameRoundTrip, DecodingTheStoredGameGivesTheSameGame) {
  const auto [mode, board] = GetParam();
  const bool large = board == BoardKind::square10;
  // One counter per kind of move, indexed by the enum's value. A new kind with a value of 5 or
  // more would write past the end, so the array has to grow with the enum.
  int kinds[5] = {};
  for (std::uint64_t seed = 1; seed <= 8; ++seed) {
    Game game = newRecordedGame(mode, board, seed, {"0.1.0", "2025-03-01T12:00:00Z", {}});
    GameRng pick(seed * 104729);
    for (int turn = 0; turn < 90; ++turn) {
      const GameSetup& setup = game.setup;
      const GameState& st = game.state;
      // Undo is the starting choice and the branches below replace it. A roll from 12 to 19
      // matches none of them and so keeps it.
      Move m = Move::undoLast(pick.below(6000));
      // Out of 100 rolls, 0 to 11 try a booster, 12 to 19 an undo and 20 to 99 a drop. The roll is
      // drawn before the branches, but a finished game or a full bar goes first and ignores it.
      const int roll = pick.below(100);
      if (st.over) {
        // A finished game can go on in one case: boom, with its second chance still unused.
        // Otherwise this seed is done.
        if (!setup.boom || st.secondChanceUsed) break;
        m = Move::secondChanceTaken(pick.below(3000));
      } else if (setup.timed && barFull(st)) {
        m = Move::collapseBar();
      } else if (roll < 12) {
        // The target may be any cell, filled or empty, so some boosters are refused. That is
        // expected, and the check after playMove skips them.
        std::vector<Cell> cells;
        for (Cell c : st.board.cells()) cells.push_back(c);
        const Cell c = cells[size_t(pick.below(int(cells.size())))];
        m = Move::boosterAt(CellBooster(pick.below(3)), c.row, c.col, pick.below(4000));
      } else if (roll >= 20) {
        std::vector<std::pair<int, Cell>> fits;
        for (int s = 0; s < 3; ++s)
          if (const Shape* shape = shapeIn(setup, st, s))
            for (Cell c : st.board.cells())
              if (canPlace(st.board, *shape, c.row, c.col)) fits.push_back({s, c});
        // The turn is skipped and the game not given up: the next roll may be a booster or an undo
        // that makes room again.
        if (fits.empty()) continue;
        // Taken as a changeable copy, since the search below may put a better drop in place of the
        // random one.
        auto [slot, at] = fits[size_t(pick.below(int(fits.size())))];
        // Half the time the drop that clears the most lines, so bars fill.
        if (pick.below(2) == 0) {
          // Starting at 0 with a strict comparison, the search replaces the random pick when some
          // drop clears at least one line; otherwise the random pick stands. Among drops that
          // clear equally many, the first one found wins. Each drop is tried on the const state
          // and its result thrown away, so the game does not move.
          size_t most = 0;
          for (const auto& [s, c] : fits)
            if (const size_t n = drop(setup, st, s, c.row, c.col).events.lines.size(); n > most) {
              most = n;
              slot = s;
              at = c;
            }
        }
        // Mostly quicker than the bar's wait, so it fills and collapses.
        m = Move::dropAt(slot, at.row, at.col, pick.below(10) == 0 ? 3000 + pick.below(20000) : pick.below(2500));
      }
      // A refused move is neither counted nor stored, and the seed goes on with its next turn.
      if (!playMove(game, m).events.accepted) continue;
      ++kinds[int(m.kind)];
      // A finished game is not stored here, and one with a score of 0 would not resume, as the
      // cases above show. Both still count as played moves.
      if (game.state.over || game.state.score < 1) continue;
      Store store;
      store[storedGameKey(mode)] = storedDocument(st, setup, mode).toText();
      const std::string text = encodeRecord(game.record);
      store[storedRecordKey(mode)] = text;
      if (setup.boom) store[companionKey(kBoomModeStem, large)] = formatBoomState(boomStateOf(st));
      if (setup.timed) store[companionKey(kTimeModeStem, large)] = formatNumber(barFraction(barNow(st)));
      if (st.undo) store[kLastMoveKey] = storedDocument(*st.undo, setup, mode).toText();
      const ResumedGame r = resumeGame(mode, textsOf(store), seed);
      ASSERT_TRUE(r.game) << "seed " << seed << " turn " << turn;
      // Falling back to the document would also give a game, one that looks right in most fields,
      // and would hide a record that failed to decode. The first error line then says why it was
      // refused.
      ASSERT_TRUE(r.fromRecord) << (r.errors.empty() ? "" : r.errors[0]);
      const GameState& back = r.game->state;
      EXPECT_TRUE(back.sameGame(st)) << "seed " << seed << " turn " << turn;
      // These fields are compared one by one besides sameGame, so the test does not depend on
      // which of them sameGame covers, and a failure names the field that differs.
      EXPECT_EQ(back.rng, st.rng);
      EXPECT_EQ(back.secondChanceUsed, st.secondChanceUsed);
      EXPECT_EQ(back.timeFill, st.timeFill);
      EXPECT_EQ(back.timeIdleMs, st.timeIdleMs);
      // Must hold before the undo states are compared: the check inside the next block reads
      // through both, and it looks only at the original's before doing so.
      ASSERT_EQ(back.canUndo(), st.canUndo());
      if (st.undo) {
        EXPECT_TRUE(back.undo->sameGame(*st.undo));
      }
      EXPECT_EQ(r.game->record.moves, game.record.moves);
      // Comparing the text catches more than the list of moves does: whatever else the record
      // writes must survive the decoding too, in the same form.
      EXPECT_EQ(encodeRecord(r.game->record), text) << "the record decoded encodes as it was";
      if (::testing::Test::HasFailure()) return;
    }
  }
  // Eight seeds of at most 90 turns give no more than 720 moves. These floors make sure the random
  // play really reached each kind; if a change to the rules or to the rolls starves one, the test
  // says so where it would otherwise pass without having tried it.
  EXPECT_GT(kinds[int(MoveKind::drop)], 100);
  EXPECT_GT(kinds[int(MoveKind::booster)], 3);
  EXPECT_GT(kinds[int(MoveKind::undo)], 3);
  // Collapses are asked for in time mode and second chances in boom, since the loop above makes
  // these moves in no other mode.
  if (mode == GameMode::time) {
    EXPECT_GT(kinds[int(MoveKind::collapse)], 0);
  }
  if (mode == GameMode::boom) {
    EXPECT_GT(kinds[int(MoveKind::secondChance)], 0);
  }
}

// Mode and board are both in the test name, so a failure shows its combination without looking up
// an index. Each pair must give a different name, as googletest needs them unique.
INSTANTIATE_TEST_SUITE_P(
    EveryModeAndBoard, GameRoundTrip,
    ::testing::Values(std::pair{GameMode::classic, BoardKind::square8},
                      std::pair{GameMode::classic, BoardKind::square10}, std::pair{GameMode::hexa, BoardKind::hex},
                      std::pair{GameMode::boom, BoardKind::square8}, std::pair{GameMode::boom, BoardKind::square10},
                      std::pair{GameMode::time, BoardKind::square8}, std::pair{GameMode::time, BoardKind::square10}),
    [](const auto& info) { return modeName(info.param.first) + "_" + boardLabel(info.param.second); });

// The snapshot's bombs are those on its filled cells; without a boom text
// it keeps the current game's bombs whose cells it has filled.
TEST(SnapshotRead, BombsComeFromTheSnapshotOrTheGameGoingOn) {
  const GameSetup setup = setupOf(kBoom, false);
  // The game going on is given values that differ from those of the snapshot: counter 3 against 8
  // on cell 0,0, and 4 placements against 1. The results below therefore show which side each
  // value came from.
  GameState current;
  current.board = setup.emptyBoard;
  current.bombs = {{{0, 0}, 3}, {{5, 5}, 2}};
  current.placements = 4;
  // The boom attribute uses the format of the separate boom text: 1 placement and 2 bombs, both
  // with counter 8. Cell 3,3 is not filled in the snapshot, so its bomb goes, and 0,0 keeps the
  // snapshot's 8 and not the current 3.
  const SnapshotRead withText = stateFromSnapshot(
      document("6", "modeId=\"6\" board=\"8\" boom=\"1*2*0*0*8*Block_0_0*0*0*8*Block_3_3\"", cell(0, 0, "1")), setup,
      current, kBoom);
  ASSERT_TRUE(withText.state);
  EXPECT_EQ(bombsText(withText.state->bombs), std::vector<std::string>{"0,0:8"});
  EXPECT_EQ(withText.state->placements, 1);
  // With no boom attribute the current bombs are checked against the snapshot's cells. The one on
  // 0,0 stays with counter 3, the one on 5,5 goes because the snapshot has that cell empty, and
  // the placement count stays at the current 4.
  const SnapshotRead older =
      stateFromSnapshot(document("6", "modeId=\"6\" board=\"8\"", cell(0, 0, "1")), setup, current, kBoom);
  ASSERT_TRUE(older.state);
  EXPECT_EQ(bombsText(older.state->bombs), std::vector<std::string>{"0,0:3"});
  EXPECT_EQ(older.state->placements, 4);
  // A snapshot that does not parse gives no state at all, even though a current game is at hand to
  // borrow from.
  EXPECT_FALSE(stateFromSnapshot("<resources", setup, current, kBoom).state);
}

}  // namespace
}  // namespace varnel
