// A game written down as a record: it encodes to one canonical text, reads
// back as the same game, replays to the same state and score, and every
// kind of bad input is refused with a clear error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/game.h"
#include "rules/record.h"
#include "support/seeded_play.h"

namespace varnel {
namespace {

using testing_support::everyModeAndBoard;
using testing_support::ModeBoard;
using testing_support::seededPlay;

std::string label(const ModeBoard& mb) { return leaderboardName(mb.mode, mb.board); }

// Seeded plays of every mode: the record verifies with the game's score,
// encodes canonically, and decode(encode(game)) is the same game.
TEST(Records, SeededPlaysOfEveryModeReadBackAsTheSameGame) {
  // Totals over all the plays. The floors at the end fail if the seeded plays stop reaching a kind
  // of move, which would otherwise leave the checks in the loop passing without covering it.
  int moves = 0, undos = 0, boosters = 0, collapses = 0, chances = 0, ended = 0;
  for (const ModeBoard& mb : everyModeAndBoard())
    for (std::uint64_t seed = 1; seed <= 8; ++seed) {
      SCOPED_TRACE(label(mb) + " seed " + std::to_string(seed));
      const Game g = seededPlay(mb.mode, mb.board, seed);
      const std::string text = encodeRecord(g.record);
      const RecordParse parsed = parseRecord(text);
      // The lines below dereference the parsed record, so a failed parse has to stop the test. It
      // ends the remaining seeds as well, not just this one.
      ASSERT_TRUE(parsed.record) << parsed.error;
      EXPECT_EQ(encodeRecord(*parsed.record), text) << "the canonical text reads back as itself";
      // The parsed record is verified, not the one in memory, so anything lost in the text shows
      // up as a wrong score, end or move count.
      const Verdict v = verifyRecord(*parsed.record);
      EXPECT_TRUE(v.valid) << v.error;
      EXPECT_EQ(v.score, g.state.score);
      EXPECT_EQ(v.over, g.state.over);
      EXPECT_EQ(v.moves, int(g.record.moves.size()));
      const GameRead back = gameFromRecord(*parsed.record);
      ASSERT_TRUE(back.game) << back.error;
      EXPECT_TRUE(back.game->state.sameGame(g.state));
      // The random state and the clock values are compared on their own, so the test does not rest
      // on sameGame covering them. A wrong random state would show only later, in the next pieces
      // dealt.
      EXPECT_EQ(back.game->state.rng, g.state.rng) << "the same deals are still to come";
      EXPECT_EQ(back.game->state.timeFill, g.state.timeFill);
      EXPECT_EQ(back.game->state.timeIdleMs, g.state.timeIdleMs);
      // This has to agree before the undo positions are compared, because the line below
      // dereferences both of them after asking only the played game.
      ASSERT_EQ(back.game->state.canUndo(), g.state.canUndo());
      if (g.state.canUndo()) {
        EXPECT_TRUE(back.game->state.undo->sameGame(*g.state.undo));
      }
      // The replay, one move at a time, ends where the game did.
      Replay replay(*parsed.record);
      // A false from step ends the loop without saying why. The empty error and the position after
      // the last move, checked next, show that the replay reached the end and did not stop early.
      while (replay.step()) {
      }
      EXPECT_EQ(replay.error(), "");
      EXPECT_EQ(replay.at(), g.record.moves.size());
      EXPECT_TRUE(replay.state().sameGame(g.state));
      moves += int(g.record.moves.size());
      ended += g.state.over;
      for (const Move& m : g.record.moves) {
        undos += m.kind == MoveKind::undo;
        boosters += m.kind == MoveKind::booster;
        collapses += m.kind == MoveKind::collapse;
        chances += m.kind == MoveKind::secondChance;
      }
    }
  // The plays reach every kind of move.
  EXPECT_GT(moves, 3000);
  EXPECT_GT(undos, 50);
  EXPECT_GT(boosters, 50);
  EXPECT_GE(collapses, 3);
  EXPECT_GE(chances, 5);
  EXPECT_GT(ended, 20);
}

TEST(Records, AnotherSeedIsAnotherGame) {
  const Game a = seededPlay(GameMode::classic, BoardKind::square8, 1, 30);
  Record other = a.record;
  // Only the seed changes; the moves and the claimed score are still those played under seed 1, so
  // a replay dealt from seed 2 cannot bear them out.
  other.seed = 2;
  EXPECT_FALSE(verifyRecord(other).valid);
}

TEST(Records, TheCanonicalTextFieldByField) {
  Game g = newRecordedGame(GameMode::boom, BoardKind::square10, 42, {"1.2.3", "2025-03-01T12:00:00Z", "2025-03-01"});
  // The moves are put into the record without being played, since only their written form matters
  // here. There is one of each kind, and the undo has a time of 0 to show that ms is written even
  // then.
  g.record.moves = {Move::dropAt(0, 3, 4, 120), Move::boosterAt(CellBooster::Column, 2, 0, 5), Move::undoLast(0),
                    Move::collapseBar(7), Move::secondChanceTaken(1)};
  g.record.score = 9;
  // The raw strings join into one line with no blanks. Key order is part of the canonical form, so
  // a new or moved field changes this text and breaks comparisons with records encoded before.
  EXPECT_EQ(encodeRecord(g.record),
            R"({"version":1,"app":"1.2.3","mode":"boom","board":10,"seed":42,"daily":"2025-03-01",)"
            R"("started":"2025-03-01T12:00:00Z","moves":[{"slot":0,"row":3,"col":4,"ms":120},)"
            R"({"booster":"column","row":2,"col":0,"ms":5},{"undo":true,"ms":0},{"collapse":true,"ms":7},)"
            R"({"second_chance":true,"ms":1}],"idle_ms":0,"score":9,"over":false})");
  // The seed is the largest unsigned 64-bit value. A reader that went through a double would round
  // it, as a double holds only 53 bits exactly, and the game would then be dealt from another
  // seed.
  const Game hex =
      newRecordedGame(GameMode::hexa, BoardKind::hex, 18446744073709551615ULL, {"x", "2025-01-01T00:00:00Z"});
  const std::string text = encodeRecord(hex.record);
  EXPECT_NE(text.find(R"("board":"hex","seed":18446744073709551615,"daily":null)"), std::string::npos) << text;
  ASSERT_TRUE(parseRecord(text).record);
  EXPECT_EQ(parseRecord(text).record->seed, 18446744073709551615ULL);
}

TEST(Records, KeysInAnyOrderBlanksAndUnknownFieldsAreRead) {
  // Besides the shuffled keys, this leaves out daily and idle_ms, gives the start time a fraction
  // of a second and has an empty app, and it must still be read. The unknown field holds an array
  // within an object, so skipping it means skipping nested values too.
  const RecordParse r = parseRecord(R"( { "over" : false , "score": 0, "moves": [ {"col":1,"row":2,"slot":0} ],
      "started":"2025-03-01T12:00:00.250Z", "seed":7, "board":8, "mode":"classic", "app":"", "future":{"a":[1,2]},
      "version":1 } )");
  ASSERT_TRUE(r.record) << r.error;
  EXPECT_EQ(r.record->moves.size(), 1u);
  EXPECT_EQ(r.record->moves[0], Move::dropAt(0, 2, 1, 0)) << "ms is 0 when left out";
  EXPECT_FALSE(r.record->daily);
}

// Wraps a list of moves, already written as JSON, in an otherwise complete record. The head
// replaces mode and board together, so a case can pair them wrongly. Score and over stay at 0 and
// false whatever the moves are, so a case that gets as far as the replay has to be refused for its
// moves.
std::string withMoves(const std::string& moves, const std::string& head = R"("mode":"classic","board":8)") {
  return R"({"version":1,"app":"t",)" + head + R"(,"seed":1,"daily":null,"started":"2025-03-01T12:00:00Z","moves":[)" +
         moves + R"(],"score":0,"over":false})";
}

struct BadRecord {
  const char* what;
  std::string text;
  const char* error;  // a part of the error
};

// It stands in the same namespace as BadRecord because GoogleTest looks it up through the
// argument's type.
void PrintTo(const BadRecord& c, std::ostream* os) { *os << c.what; }

class BadRecords : public testing::TestWithParam<BadRecord> {};

TEST_P(BadRecords, AreRefusedWithAClearError) {
  const BadRecord& c = GetParam();
  const RecordParse r = parseRecord(c.text);
  std::string error = r.error;
  // A bad record may be refused at either of two stages. If the text parses, the replay must
  // refuse it, and its error replaces the parser's empty one before the comparison. A case that
  // passes both stages fails the test.
  if (r.record) {
    // Read, but the replay refuses it.
    const Verdict v = verifyRecord(*r.record);
    EXPECT_FALSE(v.valid);
    error = v.error;
  }
  EXPECT_NE(error.find(c.error), std::string::npos) << "got: " << error;
}

// A record with no moves. The cases on false claims cut it just before score or over and append
// their own ending, so that a single claim differs.
const std::string kGood = withMoves("");

// Some texts are far from complete on purpose. The one with seed -1 has no mode and no moves, yet
// must be refused for its seed, so a bad value is reported ahead of missing fields. In the same
// way version 2 is refused for its version although its moves are text. Errors count moves from 1
// but slots, rows and columns from 0: a second drop at row 8 is reported as move 2, cell 8,3.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadRecords,
    testing::Values(
        BadRecord{"not JSON", "{\"version\":1,", "not JSON"}, BadRecord{"empty", "", "not JSON"},
        BadRecord{"an array", "[1,2]", "a record is a JSON object"},
        BadRecord{"a number", "17", "a record is a JSON object"},
        BadRecord{"an unknown version", R"({"version":2,"moves":"the future"})",
                  "record version 2 is not known (this build reads version 1)"},
        BadRecord{"a version that is text", R"({"version":"1"})", "version must be a whole number"},
        BadRecord{"no version", R"({"app":"x"})", "no version"},
        BadRecord{"a field twice", R"({"version":1,"score":1,"score":2})", "\"score\" is there twice"},
        BadRecord{"a missing field", R"({"version":1,"app":"x","mode":"classic","board":8,"seed":1})",
                  "the record has no started"},
        BadRecord{"an unknown mode", withMoves("", R"("mode":"zen","board":8)"), "mode must be"},
        BadRecord{"board 9", withMoves("", R"("mode":"classic","board":9)"), "board must be 8, 10 or \"hex\""},
        BadRecord{"hexa on a square board", withMoves("", R"("mode":"hexa","board":8)"),
                  "hexa is played on the hexagonal board"},
        BadRecord{"classic on the hexagon", withMoves("", R"("mode":"classic","board":"hex")"),
                  "classic is played on board 8 or 10"},
        BadRecord{"a negative seed", R"({"version":1,"seed":-1})", "seed must be a whole number"},
        BadRecord{"a bad date", R"({"version":1,"daily":"2025-02-30"})", "daily must be a date"},
        BadRecord{"a local time", R"({"version":1,"started":"2025-03-01 12:00"})", "started must be a UTC time"},
        BadRecord{"a score of text", R"({"version":1,"score":"12"})", "score must be a whole number"},
        BadRecord{"a negative score", R"({"version":1,"score":-5})", "score must be a whole number"},
        BadRecord{"moves as an object", R"({"version":1,"moves":{}})", "moves must be an array"},
        BadRecord{"a move that is a number", withMoves("3"), "move 1 is a number, not an object"},
        BadRecord{"a negative row", withMoves(R"({"slot":0,"row":-1,"col":0})"), "move 1: row -1 is negative"},
        BadRecord{"a huge col", withMoves(R"({"slot":0,"row":1,"col":99999999999})"), "move 1: col"},
        BadRecord{"a fractional row", withMoves(R"({"slot":0,"row":1.5,"col":0})"),
                  "move 1: row must be a whole number"},
        BadRecord{"a cell off the board", withMoves(R"({"slot":0,"row":0,"col":0},{"slot":0,"row":8,"col":3})"),
                  "move 2: cell 8,3 is not on board 8"},
        BadRecord{"a cell off the hexagon",
                  withMoves(R"({"slot":0,"row":0,"col":7})", R"("mode":"hexa","board":"hex")"),
                  "move 1: cell 0,7 is not on board hex"},
        BadRecord{"slot 3", withMoves(R"({"slot":3,"row":0,"col":0})"), "move 1: slot 3 is not 0, 1 or 2"},
        BadRecord{"a move of no kind", withMoves(R"({"row":0,"col":0})"), "move 1: not a move"},
        BadRecord{"two moves in one", withMoves(R"({"undo":true,"collapse":true})"), "more than one move in one entry"},
        BadRecord{"an unknown field in a move", withMoves(R"({"undo":true,"why":1})"),
                  "\"why\" is not a field of a move"},
        BadRecord{"undo false", withMoves(R"({"undo":false})"), "move 1: undo must be true"},
        BadRecord{"an unknown booster", withMoves(R"({"booster":"laser","row":0,"col":0})"), "booster must be"},
        BadRecord{"a drop without a cell", withMoves(R"({"slot":1})"), "move 1: a row and a col are needed"},
        BadRecord{"an object in a move", withMoves(R"({"slot":{},"row":0,"col":0})"),
                  "move 1: \"slot\" holds an object"},
        BadRecord{"nesting in a field skipped",
                  R"({"version":1,"x":[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]],"moves":7})",
                  "moves must be an array"},
        // Read, then refused by the replay.
        BadRecord{"an empty slot", withMoves(R"({"undo":true})"), "move 1: there is no move to undo"},
        BadRecord{"a claimed score", kGood.substr(0, kGood.find("\"score\":0")) + R"("score":12,"over":false})",
                  "the record claims a score of 12; its moves score 0"},
        BadRecord{"a claimed end", kGood.substr(0, kGood.find("\"over\":false")) + R"("over":true})",
                  "the record says the game ended"},
        BadRecord{"a collapse outside time mode", withMoves(R"({"collapse":true})"), "only in time mode"},
        BadRecord{"a second chance in classic", withMoves(R"({"second_chance":true})"), "only in boom mode"},
        BadRecord{"a second chance before the end",
                  withMoves(R"({"second_chance":true})", R"("mode":"boom","board":8)"),
                  "only when the game has ended"}),
    [](const testing::TestParamInfo<BadRecord>& info) {
      std::string name;
      // GoogleTest takes only letters, digits and underscores in these names, so "board 9" becomes
      // "board_9". Two descriptions that differ only in punctuation would collide. The cast is
      // needed because isalnum is undefined for negative char values.
      for (char ch : std::string(info.param.what)) name += std::isalnum((unsigned char)ch) ? ch : '_';
      return name;
    });

TEST(Records, AnEmptySlotOrAFilledCellIsNamed) {
  // Slot 0's piece used, the other two left: a second drop from slot 0
  // finds it empty, one from slot 1 on the same anchor a filled cell.
  Game g = newRecordedGame(GameMode::classic, BoardKind::square8, 3, {"t", "2025-03-01T12:00:00Z"});
  // Anchors are numbered with 16 to a row even on a board of 8, so bit 35 would be row 2, column
  // 3. Taking the lowest one gives a drop that is sure to fit.
  const int bit = fitAnchors(g.state.board, *shapeIn(g.setup, g.state, 0)).lowest();
  const int row = bit / 16, col = bit % 16;
  ASSERT_TRUE(playMove(g, Move::dropAt(0, row, col)).events.accepted);
  // Both copies are taken after the one good drop, so each gets its own bad second move and the
  // two errors do not affect each other.
  Record empty = g.record, filled = g.record;
  empty.moves.push_back(Move::dropAt(0, 7, 7));
  EXPECT_EQ(verifyRecord(empty).error, "move 2: slot 0 is empty");
  // The 1 in the expected error is the slot the piece comes from; the move is the second in the
  // record.
  filled.moves.push_back(Move::dropAt(1, row, col));
  const std::string at = std::to_string(row) + "," + std::to_string(col);
  EXPECT_EQ(verifyRecord(filled).error, "move 2: piece 1 does not fit at " + at);
  // A refused move adds nothing and takes nothing away, so the verdict keeps the score of the
  // first drop.
  EXPECT_EQ(verifyRecord(filled).score, g.state.score) << "the score as far as the moves went";
}

TEST(Records, MoreThanAHundredThousandMovesOrFourMegabytesAreRefused) {
  std::string moves;
  // Counting up to and including the limit makes one move too many. Each entry takes 14 characters
  // with its comma, about 1.4 million in all, which stays below the byte limit, so it is the count
  // that refuses the text.
  for (int i = 0; i <= int(kMaxRecordMoves); ++i) moves += std::string(i ? "," : "") + R"({"undo":true})";
  const RecordParse many = parseRecord(withMoves(moves));
  EXPECT_FALSE(many.record);
  EXPECT_NE(many.error.find("more than 100000 moves"), std::string::npos) << many.error;

  // Blanks after the closing brace are valid JSON, so only the length can be the reason for
  // refusing this one.
  const std::string big = withMoves("") + std::string(kMaxRecordBytes, ' ');
  const RecordParse huge = parseRecord(big);
  EXPECT_FALSE(huge.record);
  EXPECT_NE(huge.error.find("more than the 4194304"), std::string::npos) << huge.error;
}

TEST(Records, AGameResumedFromAnOlderVersionsPositionReplaysButIsNotVerified) {
  Game played = seededPlay(GameMode::boom, BoardKind::square8, 5, 40);
  // The position has to come from a game that is still open, so further seeds, up to 39, are tried
  // while the play has ended. The assertion after the loop catches the case where none of them was
  // open.
  for (std::uint64_t seed = 6; played.state.over && seed < 40; ++seed)
    played = seededPlay(GameMode::boom, BoardKind::square8, seed, 40);
  ASSERT_FALSE(played.state.over);
  // The position an earlier version stored, now the start of a record.
  Game g = recordedFrom(played.setup, played.state, 77, {"t", "2025-03-01T12:00:00Z"});
  // A fixed seed makes the same choices in every run.
  std::mt19937_64 pick(3);
  for (int i = 0; i < 20; ++i)
    if (auto m = testing_support::pickMove(g, pick)) playMove(g, *m);
  const std::string text = encodeRecord(g.record);
  EXPECT_NE(text.find("\"start\":{\"grid\":["), std::string::npos);
  const RecordParse parsed = parseRecord(text);
  ASSERT_TRUE(parsed.record) << parsed.error;
  EXPECT_EQ(encodeRecord(*parsed.record), text);
  // The same record is accepted here and refused by verifyRecord below. A player can go on from a
  // stored position, but its score cannot be traced back to a first deal, so it does not count as
  // verified.
  const GameRead back = gameFromRecord(*parsed.record);
  ASSERT_TRUE(back.game) << back.error;
  EXPECT_TRUE(back.game->state.sameGame(g.state));
  const Verdict v = verifyRecord(*parsed.record);
  EXPECT_FALSE(v.valid);
  EXPECT_NE(v.error.find("not from a new game"), std::string::npos) << v.error;
  // A damaged start position is refused as a whole.
  std::string damaged = text;
  // The 14 characters replaced are the key with its quotes and colon, 13 in all, and one digit of
  // the value. This relies on the stored value having a single digit, which the range 0 to 5
  // ensures; a 3, for example, becomes a 9 and the rest of the JSON stays intact.
  damaged.replace(damaged.find("\"placements\":"), 14, "\"placements\":9");
  EXPECT_NE(parseRecord(damaged).error.find("start: placements must be 0 to 5"), std::string::npos)
      << parseRecord(damaged).error;
}

TEST(Records, LeaderboardNames) {
  // A name is the mode and the board as the record text writes them, joined by an underscore, so
  // the hexagon gives "hex" where the square boards give their size.
  EXPECT_EQ(leaderboardName(GameMode::classic, BoardKind::square8), "classic_8");
  EXPECT_EQ(leaderboardName(GameMode::classic, BoardKind::square10), "classic_10");
  EXPECT_EQ(leaderboardName(GameMode::hexa, BoardKind::hex), "hexa_hex");
  EXPECT_EQ(leaderboardName(GameMode::boom, BoardKind::square8), "boom_8");
  EXPECT_EQ(leaderboardName(GameMode::time, BoardKind::square10), "time_10");
}

}  // namespace
}  // namespace varnel
