/*
 * Checks the rank arithmetic and the token helpers on plain values, with no store involved. The
 * ranking cases build on each other: a changed best yields count rows, ranges over those levels
 * add up the higher scores, and entries then get ranks where ties share a place. The token case
 * checks the format, the uniqueness of two draws and the hash.
 */
#include <gtest/gtest.h>

#include "server/ranking.h"
#include "server/tokens.h"

namespace varnel::server {
namespace {

TEST(Ranking, CountRowsChangeOnlyWhereTheBestMovedAcrossAKey) {
  // With no earlier best there is nothing to take away, so a first score only adds rows, one at
  // each level.
  EXPECT_EQ(countDeltas("b", std::nullopt, 5).size(), 4u);
  // 5 -> 200: same key at every level but the score's own.
  const auto small = countDeltas("b", 5, 200);
  ASSERT_EQ(small.size(), 2u);
  EXPECT_EQ(small[0].key, 5);
  EXPECT_EQ(small[0].n, -1);
  EXPECT_EQ(small[1].key, 200);
  EXPECT_EQ(small[1].n, +1);
  // 255 -> 256 crosses the first boundary too.
  EXPECT_EQ(countDeltas("b", 255, 256).size(), 4u);
  EXPECT_TRUE(countDeltas("b", 7, 7).empty());
}

TEST(Ranking, AboveRangesCoverEveryHigherScoreOnce) {
  // Sum the ranges over a few scores by brute force: each higher score is
  // counted at exactly one level, no lower or equal one at any.
  const int scores[] = {0, 1, 255, 256, 257, 65535, 65536, 70000, (1 << 24) - 1, 1 << 24, 2147483647};
  for (int s : scores) {
    const auto ranges = aboveRanges(s);
    for (int t : scores) {
      int hits = 0;
      for (int level = 0; level < kRankLevels; ++level) {
        // Widened before the shift, so a key compares with the range ends in 64 bits.
        const std::int64_t key = std::int64_t(t) >> (kRankShift * level);
        // A range excludes `after` and includes `last`. If both level 0 and a coarser level took
        // 256 when s is 255, hits would be 2.
        hits += key > ranges[std::size_t(level)].after && key <= ranges[std::size_t(level)].last;
      }
      EXPECT_EQ(hits, t > s ? 1 : 0) << s << " vs " << t;
    }
  }
}

TEST(Ranking, AroundKeepsThePlayerNearTheMiddle) {
  auto entries = [](int from, int n) {
    std::vector<Entry> v;
    for (int i = 0; i < n; ++i) v.push_back({0, from + i, "", 0, 0});
    return v;
  };
  const Entry self{0, 100, "", 0, 0};
  auto players = [](const std::vector<Entry>& w) {
    std::vector<std::int64_t> ids;
    for (const Entry& e : w) ids.push_back(e.player);
    return ids;
  };
  // Both lists run outward from the player, so the upper one comes out reversed: 1 is nearest and
  // stands next to 100.
  EXPECT_EQ(players(aroundWindow(entries(1, 9), self, entries(200, 9), 5)),
            (std::vector<std::int64_t>{2, 1, 100, 200, 201}));
  // With nobody above, the unused places go to the players below.
  EXPECT_EQ(players(aroundWindow({}, self, entries(200, 9), 4)), (std::vector<std::int64_t>{100, 200, 201, 202}));
  EXPECT_EQ(players(aroundWindow(entries(1, 9), self, {}, 3)), (std::vector<std::int64_t>{2, 1, 100}));
  EXPECT_EQ(players(aroundWindow(entries(1, 1), self, entries(200, 1), 10)), (std::vector<std::int64_t>{1, 100, 200}));
  EXPECT_EQ(players(aroundWindow(entries(1, 9), self, entries(200, 9), 1)), (std::vector<std::int64_t>{100}));
}

TEST(Ranking, EqualScoresShareARank) {
  std::vector<Entry> top{{0, 1, "", 90, 1}, {0, 2, "", 80, 2}, {0, 3, "", 80, 3}, {0, 4, "", 70, 4}};
  rankTop(top);
  EXPECT_EQ(top[1].rank, 2);
  EXPECT_EQ(top[2].rank, 2);
  EXPECT_EQ(top[3].rank, 4);
  std::vector<Entry> run{{0, 2, "", 80, 2}, {0, 3, "", 80, 3}, {0, 4, "", 70, 4}};
  // Three players on 80, one of them before the run starts.
  rankRun(run, 5, {{80, 3}, {70, 1}});
  // The 70 gets 5 + 3 = 8 from the full count of 80s, not from the two in the run.
  EXPECT_EQ(run[0].rank, 5);
  EXPECT_EQ(run[1].rank, 5);
  EXPECT_EQ(run[2].rank, 8);
}

TEST(Tokens, TwoHundredFiftySixRandomBitsStoredAsTheirHash) {
  const std::string a = newToken(), b = newToken();
  EXPECT_NE(a, b);
  EXPECT_TRUE(looksLikeToken(a));
  EXPECT_FALSE(looksLikeToken(a.substr(1)));
  EXPECT_FALSE(looksLikeToken(std::string(64, 'G')));
  EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
}  // namespace varnel::server
