/*
 * Does the arithmetic behind ranks without touching the store: which count rows a changed best
 * moves, which key ranges add up to the players above a score, and how ranks run along a sorted
 * list. The key shift links the first two, so rows written from the deltas are the ones the ranges
 * later sum.
 */
#include "server/ranking.h"

#include <algorithm>

namespace varnel::server {

namespace {
// Level 0 is the score itself and each level drops 8 more bits: 1000 gives 1000, 3, 0, 0.
std::int64_t keyOf(int score, int level) { return std::int64_t(score) >> (kRankShift * level); }
}  // namespace

std::vector<CountDelta> countDeltas(const std::string& board, std::optional<int> before, int after) {
  std::vector<CountDelta> out;
  for (int level = 0; level < kRankLevels; ++level) {
    const std::int64_t to = keyOf(after, level);
    if (before) {
      const std::int64_t from = keyOf(*before, level);
      // Going from 1000 to 1010 changes level 0 alone, since both scores share key 3 at level 1.
      if (from == to) continue;
      out.push_back({board, level, from, -1});
    }
    out.push_back({board, level, to, +1});
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::array<KeyRange, kRankLevels> aboveRanges(int score) {
  std::array<KeyRange, kRankLevels> out{};
  const std::int64_t fan = (std::int64_t(1) << kRankShift) - 1;
  for (int level = 0; level < kRankLevels; ++level) {
    // For 1000 the ranges are 1001 to 1023, then keys 4 to 255 and 1 to 255, then everything above
    // 0. They neither overlap nor leave gaps.
    const std::int64_t key = keyOf(score, level);
    // Within the same key of the next level up; the top level has no next.
    out[std::size_t(level)] = {key, level + 1 < kRankLevels ? (key | fan) : std::int64_t(1) << 40};
  }
  return out;
}

void rankRun(std::vector<Entry>& run, std::int64_t firstRank, const std::map<int, std::int64_t>& playersWith) {
  for (std::size_t i = 0; i < run.size(); ++i) {
    if (i == 0) {
      run[i].rank = firstRank;
    } else if (run[i].score == run[i - 1].score) {
      run[i].rank = run[i - 1].rank;
    } else {
      // The run may hold just some of the tied players, so the step comes from the map; a score
      // missing there counts as one player.
      const auto n = playersWith.find(run[i - 1].score);
      run[i].rank = run[i - 1].rank + (n != playersWith.end() ? n->second : 1);
    }
  }
}

void rankTop(std::vector<Entry>& top) {
  // Scores 90, 80, 80, 70 rank 1, 2, 2, 4.
  for (std::size_t i = 0; i < top.size(); ++i)
    top[i].rank = (i > 0 && top[i].score == top[i - 1].score) ? top[i - 1].rank : std::int64_t(i) + 1;
}

std::vector<Entry> aroundWindow(const std::vector<Entry>& above, const Entry& self, const std::vector<Entry>& below,
                                int limit) {
  const int room = std::max(0, limit - 1);
  int up = std::min<int>(int(above.size()), room / 2);
  int down = std::min<int>(int(below.size()), room - up);
  // A short side gives its room to the other: with limit 5, ten above and one below, up starts at
  // 2, down is 1, and up grows to 3.
  up = std::min<int>(int(above.size()), room - down);
  std::vector<Entry> out;
  out.reserve(std::size_t(up + 1 + down));
  for (int i = up - 1; i >= 0; --i) out.push_back(above[std::size_t(i)]);
  out.push_back(self);
  for (int i = 0; i < down; ++i) out.push_back(below[std::size_t(i)]);
  return out;
}

}  // namespace varnel::server
