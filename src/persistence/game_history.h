#pragma once
#include <optional>
#include <string>
#include <vector>

#include "rules/board_kind.h"
#include "rules/game_mode.h"
#include "rules/record.h"
#include "rules/record_stats.h"

namespace plat {
class PrefStore;
}

namespace varnel {

// The finished games of every mode and board, kept in the preference store
// as records: per board ("classic_8", ..., "hexa_hex") running totals, the
// last kKept records in a ring of numbered slots, and the best game's
// record. Statistics are read from the records (record_stats.h), so a game
// counts as its record stands at the end.
//
//   History_<board>_totals  {"games":G,"best":B,"score_sum":S,"lines":L,"longest_streak":K,"recent":[..]}
//   History_<board>_count   games recorded so far: the next one goes to slot count % kKept
//   History_<board>_game_N  a record (docs/records.md), N from 0 to kKept - 1
//   History_<board>_best    the record of the best game recorded
//
// The statistics an earlier version kept ("Stats_classic_8", ...) are
// folded into the totals once and left where they are.
namespace history {

inline constexpr int kKept = 100;      // records kept per board
inline constexpr int kWatchable = 20;  // of them, the latest offered to watch

struct Board {
  GameMode mode = GameMode::classic;
  BoardKind board = BoardKind::square8;
  friend bool operator==(const Board&, const Board&) = default;
};
// Every mode on each of its boards, in the statistics screen's order.
const std::vector<Board>& everyBoard();
std::string boardName(const Board& b);  // leaderboardName: "classic_8"

std::string totalsKey(const Board& b);
std::string countKey(const Board& b);
std::string gameKey(const Board& b, int slot);
std::string bestKey(const Board& b);
// The earlier version's statistics of the board.
std::string earlierStatsKey(const Board& b);
// Every key the history may write.
std::vector<std::string> allKeys();

// The board's totals. A board whose totals were never written reads the
// earlier version's statistics in their place; damaged ones are logged
// (unless `logProblems` is off: a reader that asks again and again) and
// read as none.
StatTotals totals(const plat::PrefStore& prefs, const Board& b, bool logProblems = true);

// Folds each board's earlier statistics into its totals, once, with a log
// line each; the earlier keys stay as they were. Saves when it wrote.
void foldEarlierStats(plat::PrefStore& prefs);

// A finished game: counted in its board's totals, kept in the ring (the
// oldest beyond kKept goes) and, when it beats the best recorded one, as the
// best. Saves the store. Returns the game's tally.
GameTally addFinishedGame(plat::PrefStore& prefs, const Record& record);

// A kept game one can watch.
struct KeptGame {
  std::string key;  // where its record is stored
  bool best = false;
  int score = 0;
  std::string started;  // UTC, as the record says
  Record record;
};
// The best game, then the latest kWatchable, newest first (the best one is
// not listed twice). Records that cannot be read are logged and left out.
std::vector<KeptGame> watchable(const plat::PrefStore& prefs, const Board& b);
// The stored record under `key`, read; an error when it cannot be.
RecordParse readKept(const plat::PrefStore& prefs, const std::string& key);

}  // namespace history
}  // namespace varnel
