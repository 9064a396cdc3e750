#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "server/store.h"

namespace varnel::server {

// Ranks without counting a million rows. Beside each board's bests the store
// keeps how many players have each score, at four levels of detail: the
// score itself, and the score with its low 8, 16 and 24 bits dropped. The
// players strictly above a score are then the sum of at most 255 rows of
// each level (see aboveRanges), whatever the number of players. A rank is
// 1 + that number, so equal scores share a rank.
inline constexpr int kRankLevels = 4;
inline constexpr int kRankShift = 8;

struct CountDelta {
  std::string board;
  int level = 0;
  std::int64_t key = 0;
  int n = 0;
  friend bool operator<(const CountDelta& a, const CountDelta& b) {
    if (a.board != b.board) return a.board < b.board;
    if (a.level != b.level) return a.level < b.level;
    return a.key < b.key;
  }
};

// The count rows to change when a player's best on the board goes from
// `before` (none: a new player there) to `after`. Rows shared by both cancel.
std::vector<CountDelta> countDeltas(const std::string& board, std::optional<int> before, int after);

// Sum the rows of each level with before < key <= last.
struct KeyRange {
  std::int64_t after = 0;
  std::int64_t last = 0;
};
std::array<KeyRange, kRankLevels> aboveRanges(int score);

// Ranks of a run of entries, best first and next to each other on the
// board: the first has `firstRank`; a lower score comes after all the
// players of the score before it (`playersWith` gives how many).
void rankRun(std::vector<Entry>& run, std::int64_t firstRank, const std::map<int, std::int64_t>& playersWith);
// The top of a board: ranks from positions alone.
void rankTop(std::vector<Entry>& top);

// `limit` entries around `self`, as near the middle as the neighbours allow.
// `above` nearest first, `below` nearest first; each may hold more than needed.
std::vector<Entry> aroundWindow(const std::vector<Entry>& above, const Entry& self, const std::vector<Entry>& below,
                                int limit);

}  // namespace varnel::server
