/*
 * Replays recorded games to count cleared lines and drop streaks, then folds those tallies into
 * running totals. totalsOf adds the records one by one in the order given, so the recent scores
 * run from first added to last. addTotals joins two totals built apart, and its arguments must
 * come in time order for that to hold.
 */
#include "rules/record_stats.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "rules/game.h"

namespace varnel {

namespace {

// The counts as a move leaves them; an undo takes the last move's back.
struct Counts {
  int lines = 0;
  int streak = 0;
  int longestStreak = 0;
};

int clampedInt(std::int64_t v) { return int(std::clamp<std::int64_t>(v, 0, std::numeric_limits<int>::max())); }

void keepRecent(std::vector<int>& recent) {
  // Trims from the front, so the scores added last stay.
  if (recent.size() > StatTotals::kRecent)
    recent.erase(recent.begin(), recent.end() - std::ptrdiff_t(StatTotals::kRecent));
}

}  // namespace

GameTally tallyRecord(const Record& record) {
  GameTally t;
  Replay replay(record);
  Counts now;
  // The undo point holds one move: the counts before the last move.
  std::optional<Counts> beforeLast;
  while (!replay.done()) {
    // Read before step(), which moves at() past this move.
    const MoveKind kind = record.moves[replay.at()].kind;
    const Counts before = now;
    const std::optional<MoveEvents> ev = replay.step();
    // A move that fails ends the tally, and the counts up to it are kept beside the error.
    if (!ev) break;
    if (kind == MoveKind::undo) {
      // After two drops that clear one line each, an undo takes lines, streak and longestStreak
      // from 2 back to 1.
      if (beforeLast) now = *beforeLast;
      beforeLast.reset();
      continue;
    }
    now.lines = clampedInt(std::int64_t(now.lines) + std::int64_t(ev->lines.size()));
    if (kind == MoveKind::drop) {
      // Drops clearing 2, 1, 0 and 1 lines give streaks of 1, 2, 0 and 1, the longest being 2.
      // Other kinds of move leave the streak as it was.
      now.streak = ev->lines.empty() ? 0 : now.streak + 1;
      now.longestStreak = std::max(now.longestStreak, now.streak);
    }
    // A second chance leaves nothing to undo.
    if (kind == MoveKind::secondChance)
      beforeLast.reset();
    else
      beforeLast = before;
  }
  t.error = replay.error();
  t.moves = replay.at();
  t.score = replay.state().score;
  t.over = replay.state().over;
  t.lines = now.lines;
  t.longestStreak = now.longestStreak;
  return t;
}

StatTotals addGame(StatTotals totals, const GameTally& game) {
  const int score = std::max(game.score, 0);
  if (totals.games < std::numeric_limits<int>::max()) ++totals.games;
  totals.best = std::max(totals.best, score);
  totals.scoreSum += score;
  totals.lines += std::max(game.lines, 0);
  totals.longestStreak = std::max(totals.longestStreak, game.longestStreak);
  totals.recent.push_back(score);
  keepRecent(totals.recent);
  return totals;
}

StatTotals addTotals(const StatTotals& earlier, const StatTotals& later) {
  StatTotals t;
  // Added in 64 bits, so a sum past the int range clamps instead of overflowing.
  t.games = clampedInt(std::int64_t(earlier.games) + later.games);
  t.best = std::max(earlier.best, later.best);
  t.scoreSum = earlier.scoreSum + later.scoreSum;
  t.lines = earlier.lines + later.lines;
  t.longestStreak = std::max(earlier.longestStreak, later.longestStreak);
  t.recent = earlier.recent;
  t.recent.insert(t.recent.end(), later.recent.begin(), later.recent.end());
  keepRecent(t.recent);
  return t;
}

StatTotals totalsOf(const std::vector<Record>& records) {
  StatTotals t;
  for (const Record& r : records) t = addGame(std::move(t), tallyRecord(r));
  return t;
}

}  // namespace varnel
