// The finished games kept in the preference store: totals read from their
// records, the ring of the last hundred, the best game, the earlier
// version's statistics folded in once, and damaged entries logged, kept and
// never a crash.
#include <gtest/gtest.h>

#include "engine/log.h"
#include "engine/prefs.h"
#include "persistence/game_history.h"
#include "support/seeded_play.h"

namespace varnel {
namespace {

using history::Board;
using testing_support::seededPlay;

// Feeds the records of seeded games to the history functions and compares what lands in a fresh
// PrefStore with values worked out from the same records. addFinishedGame is the usual way in: one
// call updates the totals, a game slot, the count and the best game of the record's own board. The
// totals, watchable and readKept calls then read that state back. Order matters where old
// statistics are involved, because the tests look at the store before a fold, after it, and after
// a further game.
const Board kClassic8{GameMode::classic, BoardKind::square8};

// Short games of different scores.
Record shortGame(std::uint64_t seed, int moves, GameMode mode = GameMode::classic,
                 BoardKind board = BoardKind::square8) {
  return seededPlay(mode, board, seed, moves).record;
}

TEST(GameHistory, AFinishedGameCountsAsItsRecordTallies) {
  plat::PrefStore prefs;
  const Record r = seededPlay(GameMode::time, BoardKind::square10, 4).record;
  const GameTally tally = history::addFinishedGame(prefs, r);
  EXPECT_EQ(tally.score, r.score);
  const StatTotals t = history::totals(prefs, {GameMode::time, BoardKind::square10});
  EXPECT_EQ(t.games, 1);
  EXPECT_EQ(t.best, r.score);
  // The expected lines and streak come from tallying the same record again, so the test holds no
  // fixed numbers that a change to the seeded play would break.
  EXPECT_EQ(t.lines, tallyRecord(r).lines);
  EXPECT_EQ(t.longestStreak, tallyRecord(r).longestStreak);
  EXPECT_EQ(t.recent, std::vector<int>{r.score});
  EXPECT_EQ(history::totals(prefs, kClassic8), StatTotals{}) << "another board counts nothing";
  // addFinishedGame saves the store itself; a caller that has just finished a game needs no save
  // call of its own.
  EXPECT_FALSE(prefs.hasUnsavedChanges()) << "stored at once";
  for (const std::string& key : prefs.keys())
    EXPECT_TRUE(key.starts_with("History_time_10_")) << "a key of the board's own: " << key;
}

TEST(GameHistory, TheRingKeepsTheLastHundredAndTheBestGame) {
  plat::PrefStore prefs;
  std::vector<Record> played;
  size_t best = 0;
  for (int i = 0; i < 105; ++i) {
    // Lengths run from 3 to 25 moves in a scattered order (3, 10, 17, 24, 8, ...), so scores do
    // not simply rise with the game number.
    played.push_back(shortGame(std::uint64_t(i + 1), 3 + (i * 7) % 23));
    history::addFinishedGame(prefs, played.back());
    // The strict comparison lets the earlier game stay best on a tie, and the store is held to the
    // same rule when its best entry is compared below.
    if (played.back().score > played[best].score) best = played.size() - 1;
  }
  // The count goes on past the ring's size: it is the number of games ever finished, not of slots
  // in use.
  EXPECT_EQ(prefs.getInt(history::countKey(kClassic8)), 105);
  int kept = 0;
  // Looking five slots past the ring's end matters: a store that never wrapped would have 105 keys
  // here and fail the next check.
  for (int i = 0; i < history::kKept + 5; ++i) kept += prefs.hasKey(history::gameKey(kClassic8, i));
  EXPECT_EQ(kept, history::kKept);
  // The best game has a full copy under its own key, so it can be read without its ring slot.
  EXPECT_EQ(prefs.getString(history::bestKey(kClassic8)), encodeRecord(played[best]));
  EXPECT_EQ(history::totals(prefs, kClassic8).games, 105);

  // The best game, then the latest twenty, newest first, the best not twice.
  const std::vector<history::KeptGame> games = history::watchable(prefs, kClassic8);
  std::vector<std::string> expected{encodeRecord(played[best])};
  // With twenty watchable games, i runs from 104 down to 85. The test i-- > 85 compares before it
  // decrements, so the unsigned index never passes below zero. If the best game lies in that range
  // the list has 20 entries, otherwise 21.
  for (size_t i = played.size(); i-- > played.size() - history::kWatchable;)
    if (i != best) expected.push_back(encodeRecord(played[i]));
  std::vector<std::string> got;
  for (const auto& g : games) got.push_back(encodeRecord(g.record));
  EXPECT_EQ(got, expected);
  ASSERT_FALSE(games.empty());
  EXPECT_TRUE(games.front().best);
  EXPECT_EQ(games.front().score, played[best].score);
  EXPECT_EQ(std::count_if(games.begin(), games.end(), [](const auto& g) { return g.best; }), 1);
}

TEST(GameHistory, TheEarlierVersionsStatisticsAreFoldedInOnce) {
  plat::PrefStore prefs;
  prefs.setString("Stats_classic_8", "12,900,4800,60,4,100;200;300");
  prefs.setString("Stats_hexa", "3,70,150,2,1,50;70;30");
  // Before the fold the totals read the earlier statistics already.
  EXPECT_EQ(history::totals(prefs, kClassic8).games, 12);
  {
    plat::LogCapture log;
    history::foldEarlierStats(prefs);
    EXPECT_TRUE(log.contains("Stats_classic_8 of an earlier version folded into History_classic_8_totals: 12 games"));
    EXPECT_TRUE(log.contains("Stats_hexa of an earlier version folded into History_hexa_hex_totals: 3 games"));
  }
  EXPECT_FALSE(prefs.hasUnsavedChanges());
  EXPECT_EQ(prefs.getString("Stats_classic_8"), "12,900,4800,60,4,100;200;300") << "left where it was";
  {
    plat::LogCapture log;
    // The old line is still in the store at this point, so its presence alone must not trigger a
    // fold, or the 12 games would be counted twice.
    history::foldEarlierStats(prefs);
    EXPECT_TRUE(log.lines().empty()) << "once only";
  }
  const Record r = shortGame(2, 30);
  const GameTally tally = history::addFinishedGame(prefs, r);
  const StatTotals t = history::totals(prefs, kClassic8);
  // 12 folded games and the new one make 13. Sums add up in the same way, the best is the larger
  // of the two, and the new score goes to the end of the recent list.
  EXPECT_EQ(t.games, 13);
  EXPECT_EQ(t.best, std::max(900, r.score));
  EXPECT_EQ(t.scoreSum, 4800 + r.score);
  EXPECT_EQ(t.lines, 60 + tally.lines);
  EXPECT_EQ(t.recent, (std::vector<int>{100, 200, 300, r.score}));
  EXPECT_EQ(history::totals(prefs, {GameMode::hexa, BoardKind::hex}).best, 70);

  // A game finished before any fold folds the earlier counts in as it counts.
  plat::PrefStore unfolded;
  // The trailing comma leaves the recent scores empty, which is valid. Five old games and the one
  // added next give 6, with no call to foldEarlierStats.
  unfolded.setString("Stats_boom_10", "5,400,1000,9,2,");
  history::addFinishedGame(unfolded, shortGame(3, 10, GameMode::boom, BoardKind::square10));
  EXPECT_EQ(history::totals(unfolded, {GameMode::boom, BoardKind::square10}).games, 6);
}

TEST(GameHistory, DamagedEntriesAreLoggedKeptAndReadAsNone) {
  plat::PrefStore prefs;
  prefs.setString("Stats_time_8", "not,a,line");
  {
    plat::LogCapture log;
    history::foldEarlierStats(prefs);
    EXPECT_TRUE(log.contains("Stats_time_8 of an earlier version cannot be read"));
  }
  EXPECT_EQ(prefs.getString("Stats_time_8"), "not,a,line");
  EXPECT_EQ(history::totals(prefs, {GameMode::time, BoardKind::square8}), StatTotals{});

  // In order: cut-off JSON, an array where an object is expected, a negative count, a recent score
  // that is not a number, and a missing longest_streak.
  const char* damaged[] = {"{", "[]", R"({"games":-1,"best":0,"score_sum":0,"lines":0,"longest_streak":0,"recent":[]})",
                           R"({"games":1,"best":0,"score_sum":0,"lines":0,"longest_streak":0,"recent":["x"]})",
                           R"({"games":1,"best":0,"score_sum":0,"lines":0,"recent":[]})"};
  for (const char* text : damaged) {
    SCOPED_TRACE(text);
    plat::PrefStore p;
    p.setString(history::totalsKey(kClassic8), text);
    plat::LogCapture log;
    EXPECT_EQ(history::totals(p, kClassic8), StatTotals{});
    EXPECT_TRUE(log.contains("Stored statistics History_classic_8_totals cannot be read"));
    history::addFinishedGame(p, shortGame(1, 5));
    // The unreadable text moves to the totals key with "_damaged" added before new totals take its
    // place. Counting then starts from nothing, hence one game below.
    EXPECT_EQ(p.getString(history::totalsKey(kClassic8) + "_damaged"), text) << "kept aside";
    EXPECT_EQ(history::totals(p, kClassic8).games, 1);
  }

  // A kept record that cannot be read is left out of the games to watch.
  history::addFinishedGame(prefs, shortGame(1, 5));
  history::addFinishedGame(prefs, shortGame(2, 40));
  // Slots are numbered from 0, so this overwrites the first of the two games just added to the
  // classic board.
  prefs.setString(history::gameKey(kClassic8, 0), "{\"version\":7}");
  plat::LogCapture log;
  const auto games = history::watchable(prefs, kClassic8);
  EXPECT_TRUE(log.contains("Kept game History_classic_8_game_0 cannot be read"));
  for (const auto& g : games) EXPECT_NE(g.key, history::gameKey(kClassic8, 0));
  EXPECT_FALSE(history::readKept(prefs, history::gameKey(kClassic8, 0)).record);
  // Only two games were stored, so slot 99 is empty. An absent key and an unreadable record look
  // alike to the caller: no record.
  EXPECT_FALSE(history::readKept(prefs, "History_classic_8_game_99").record);
}

TEST(GameHistory, EveryKeyItWritesIsNamed) {
  const std::vector<std::string> keys = history::allKeys();
  plat::PrefStore prefs;
  // One game on every board makes the store hold each board's keys. The check runs one way:
  // allKeys may also name keys that these games did not write.
  for (const auto& b : history::everyBoard()) history::addFinishedGame(prefs, shortGame(1, 8, b.mode, b.board));
  for (const std::string& key : prefs.keys()) EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end()) << key;
}

}  // namespace
}  // namespace varnel
