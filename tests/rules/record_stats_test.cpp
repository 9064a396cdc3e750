// The statistics of a finished game are read from its record: lines and
// streaks as they stand at the end, with undone moves taken back and a game
// left and resumed on the way counted whole.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "rules/game.h"
#include "rules/game_setup.h"
#include "rules/record_stats.h"
#include "support/seeded_play.h"

namespace varnel {
namespace {

using testing_support::everyModeAndBoard;
using testing_support::ModeBoard;
using testing_support::seededPlay;

// Rows 0 and 1 full but for their first cell, three single cells in the
// tray: slot 0 at (0,0) clears row 0, slot 1 at (1,0) clears row 1, slot 2
// at (5,5) clears nothing.
Record fromTwoAlmostFullRows(const std::vector<Move>& moves) {
  const GameSetup setup = setupFor(GameMode::classic, BoardKind::square8);
  GameState st = newGame(setup, 1);
  for (int row = 0; row < 2; ++row)
    for (int col = 1; col < 8; ++col) st.board.setGem(row, col, 2);
  const int single = findShapeByName(setup.catalogue, "Single");
  for (TraySlot& slot : st.tray) slot = {single, 1};
  Game g = recordedFrom(setup, st, 5, {"test", "2025-03-01T12:00:00Z", std::nullopt});
  g.record.moves = moves;
  return g.record;
}

TEST(RecordStats, LinesAndStreaksFollowTheMovesThatStand) {
  const Move clear0 = Move::dropAt(0, 0, 0), clear1 = Move::dropAt(1, 1, 0), miss = Move::dropAt(2, 5, 5);
  const Move undo = Move::undoLast(), rowBooster = Move::boosterAt(CellBooster::Row, 1, 3);
  const struct {
    const char* what;
    std::vector<Move> moves;
    int lines, longest;
  } cases[] = {
      {"one clearing drop", {clear0}, 1, 1},
      {"two in a row", {clear0, clear1}, 2, 2},
      {"a drop between breaks the streak", {clear0, miss, clear1}, 2, 1},
      {"an undone clear takes its line and streak back", {clear0, undo}, 0, 0},
      {"the second of two undone", {clear0, clear1, undo}, 1, 1},
      {"an undone miss no longer breaks the streak", {clear0, miss, undo, clear1}, 2, 2},
      {"an undo after a miss keeps the streak before it", {clear0, clear1, miss, undo}, 2, 2},
      {"a row booster empties a line but clears none", {clear0, rowBooster}, 1, 1},
      {"an undone booster gives nothing back", {clear0, rowBooster, undo}, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const GameTally t = tallyRecord(fromTwoAlmostFullRows(c.moves));
    EXPECT_EQ(t.error, "");
    EXPECT_EQ(t.moves, c.moves.size());
    EXPECT_EQ(t.lines, c.lines);
    EXPECT_EQ(t.longestStreak, c.longest);
  }
}

TEST(RecordStats, ARefusedMoveEndsTheTallyWithItsError) {
  const GameTally t = tallyRecord(fromTwoAlmostFullRows({Move::dropAt(0, 0, 0), Move::dropAt(0, 1, 0)}));
  EXPECT_EQ(t.error, "move 2: slot 0 is empty");
  EXPECT_EQ(t.moves, 1u);
  EXPECT_EQ(t.lines, 1);
  EXPECT_EQ(t.score, 1 + 10) << "a cell, then the line's points";
}

TEST(RecordStats, ATimeBarCollapseCountsTheLinesItClears) {
  const GameSetup setup = setupFor(GameMode::time, BoardKind::square8);
  GameState st = newGame(setup, 1);
  // One cell in every column: they fall into one full bottom row.
  for (int col = 0; col < 8; ++col) st.board.setGem(col % 3, col, 3);
  st.timeFill = 1;
  Game g = recordedFrom(setup, st, 5, {"test", "2025-03-01T12:00:00Z", std::nullopt});
  ASSERT_TRUE(playMove(g, Move::collapseBar()).events.accepted);
  const GameTally t = tallyRecord(g.record);
  EXPECT_EQ(t.lines, 1);
  EXPECT_EQ(t.longestStreak, 0) << "only drops make a streak";
}

// The counts as a second way finds them: the list of moves that stand (an
// undo strikes the last one), each with the events it had when played.
struct Standing {
  bool drop = false;
  int lines = 0;
};
GameTally modelTally(const Record& record) {
  Game g = newRecordedGame(record.mode, record.board, record.seed, {});
  std::vector<Standing> standing;
  for (const Move& m : record.moves) {
    const StepResult r = playMove(g, m);
    EXPECT_TRUE(r.events.accepted);
    if (m.kind == MoveKind::undo)
      standing.pop_back();
    else
      standing.push_back({m.kind == MoveKind::drop, int(r.events.lines.size())});
  }
  GameTally t;
  int streak = 0;
  for (const Standing& s : standing) {
    t.lines += s.lines;
    if (s.drop) streak = s.lines > 0 ? streak + 1 : 0;
    t.longestStreak = std::max(t.longestStreak, streak);
  }
  t.score = g.state.score;
  return t;
}

TEST(RecordStats, SeededPlaysOfEveryModeCountAsTheStandingMovesSay) {
  int undone = 0, lines = 0;
  for (const ModeBoard& mb : everyModeAndBoard())
    for (std::uint64_t seed = 1; seed <= 6; ++seed) {
      SCOPED_TRACE(leaderboardName(mb.mode, mb.board) + " seed " + std::to_string(seed));
      const Game g = seededPlay(mb.mode, mb.board, seed);
      const GameTally t = tallyRecord(g.record);
      const GameTally model = modelTally(g.record);
      EXPECT_EQ(t.error, "");
      EXPECT_EQ(t.moves, g.record.moves.size());
      EXPECT_EQ(t.score, g.state.score);
      EXPECT_EQ(t.over, g.state.over);
      EXPECT_EQ(t.lines, model.lines);
      EXPECT_EQ(t.longestStreak, model.longestStreak);
      for (const Move& m : g.record.moves) undone += m.kind == MoveKind::undo;
      lines += t.lines;
    }
  EXPECT_GT(undone, 30) << "the plays undo moves";
  EXPECT_GT(lines, 300) << "and clear lines";
}

// A game stored after every move and resumed from its stored record (the
// record read back from its text) ends with the record of a game played
// through, and counts the same.
TEST(RecordStats, AGameResumedOnTheWayCountsAsOnePlayedThrough) {
  for (const ModeBoard& mb : everyModeAndBoard()) {
    SCOPED_TRACE(leaderboardName(mb.mode, mb.board));
    const Game through = seededPlay(mb.mode, mb.board, 3);
    Game g = newRecordedGame(mb.mode, mb.board, 3, {"test", "2025-03-01T12:00:00Z", std::nullopt});
    for (std::size_t i = 0; i < through.record.moves.size(); ++i) {
      if (i % 7 == 3) {
        const RecordParse stored = parseRecord(encodeRecord(g.record));
        ASSERT_TRUE(stored.record) << stored.error;
        GameRead resumed = gameFromRecord(*stored.record);
        ASSERT_TRUE(resumed.game) << resumed.error;
        g = std::move(*resumed.game);
      }
      ASSERT_TRUE(playMove(g, through.record.moves[i]).events.accepted);
    }
    const GameTally a = tallyRecord(through.record), b = tallyRecord(g.record);
    EXPECT_EQ(b.lines, a.lines);
    EXPECT_EQ(b.longestStreak, a.longestStreak);
    EXPECT_EQ(b.score, a.score);
  }
}

TEST(RecordStats, TotalsAddUpGamesAndKeepTheLastTenScores) {
  StatTotals t;
  for (int i = 1; i <= 12; ++i) t = addGame(t, GameTally{i * 100, i, i % 5, true, 10, ""});
  EXPECT_EQ(t.games, 12);
  EXPECT_EQ(t.best, 1200);
  EXPECT_EQ(t.scoreSum, 7800);
  EXPECT_EQ(t.average(), 650);
  EXPECT_EQ(t.lines, 78);
  EXPECT_EQ(t.longestStreak, 4);
  EXPECT_EQ(t.recent, (std::vector<int>{300, 400, 500, 600, 700, 800, 900, 1000, 1100, 1200}));

  // An earlier version's counts folded in come first.
  StatTotals earlier;
  earlier.games = 40;
  earlier.best = 5000;
  earlier.scoreSum = 40000;
  earlier.lines = 900;
  earlier.longestStreak = 9;
  earlier.recent = {1, 2, 3};
  const StatTotals both = addTotals(earlier, t);
  EXPECT_EQ(both.games, 52);
  EXPECT_EQ(both.best, 5000);
  EXPECT_EQ(both.scoreSum, 47800);
  EXPECT_EQ(both.lines, 978);
  EXPECT_EQ(both.longestStreak, 9);
  EXPECT_EQ(both.recent, t.recent);
  EXPECT_EQ(addTotals(earlier, StatTotals{}).recent, (std::vector<int>{1, 2, 3}));
}

TEST(RecordStats, TotalsOfRecordsAreTheirTalliesAdded) {
  std::vector<Record> records;
  StatTotals byHand;
  for (std::uint64_t seed = 1; seed <= 4; ++seed) {
    records.push_back(seededPlay(GameMode::boom, BoardKind::square10, seed).record);
    byHand = addGame(byHand, tallyRecord(records.back()));
  }
  EXPECT_EQ(totalsOf(records), byHand);
  EXPECT_EQ(totalsOf({}), StatTotals{});
}

}  // namespace
}  // namespace varnel
