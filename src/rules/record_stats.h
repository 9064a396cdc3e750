#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "rules/record.h"

namespace varnel {

// What one finished game counts for in the statistics, read from its
// record: replaying the moves gives the lines and the streaks exactly as
// they stand at the end, whatever was undone, and however often the game
// was left and resumed on the way.
struct GameTally {
  int score = 0;
  // Full lines that cleared: a drop's and a time bar collapse's. A row or
  // column booster empties a line but clears none.
  int lines = 0;
  // The most drops in a row that each cleared a line.
  int longestStreak = 0;
  bool over = false;
  // Moves replayed, and the error of the first one refused (empty when all
  // replayed); a record that stops short counts for what it replayed.
  std::size_t moves = 0;
  std::string error;
};

GameTally tallyRecord(const Record& record);

// The finished games of one mode and board, added up.
struct StatTotals {
  static constexpr std::size_t kRecent = 10;  // the chart's scores, oldest first

  int games = 0;
  int best = 0;
  std::int64_t scoreSum = 0;
  std::int64_t lines = 0;
  int longestStreak = 0;
  std::vector<int> recent;

  int average() const { return games > 0 ? int(scoreSum / games) : 0; }
  friend bool operator==(const StatTotals&, const StatTotals&) = default;
};

// With one more finished game.
StatTotals addGame(StatTotals totals, const GameTally& game);
// Another set of totals folded in (an earlier version's statistics): its
// recent scores come before these.
StatTotals addTotals(const StatTotals& earlier, const StatTotals& later);
// The totals of these records, oldest first.
StatTotals totalsOf(const std::vector<Record>& records);

}  // namespace varnel
