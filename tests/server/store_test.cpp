// The two stores against one model of the leaderboards: random submissions
// (many ties, scores on both sides of the count levels' boundaries), then
// every player's rank, the top and the entries around each player.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "server/store.h"
#include "support/stores.h"

namespace varnel::server::test {
namespace {

// A player's best on one board. The record id settles the order of equal scores, the lower id
// first.
struct ModelBest {
  int score;
  std::int64_t record;
};

class StoreTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    std::string skip;
    const std::string url = newStoreUrl(GetParam(), dir_, &skip);
    // A skip in SetUp also keeps the test body from running, so no test meets an empty store_.
    if (url.empty()) GTEST_SKIP() << skip;
    store_ = openStore(url);
  }

  AcceptedRecord record(const std::string& board, int score, int n, std::optional<std::string> daily = {},
                        bool over = true) {
    AcceptedRecord r;
    r.leaderboard = board;
    r.score = score;
    r.over = over;
    r.daily = std::move(daily);
    // The hash depends on n alone: two records with the same n count as the same record, whoever
    // sends them. Tests that want separate entries must pass different numbers.
    r.hash = "h" + std::to_string(n);
    r.body = "{\"n\":" + std::to_string(n) + "}";
    return r;
  }

  // The default limit of a million a minute keeps the rate limit out of tests that are not about
  // it, even though all their submissions share the time 1000.
  SubmitResult submit(std::int64_t player, AcceptedRecord r, std::int64_t now = 1000, int perMinute = 1000000) {
    Submission s;
    s.player = player;
    s.now = now;
    s.perMinute = perMinute;
    s.record = std::move(r);
    return store_->submit(s);
  }

  // Expected board, best first, with ranks.
  static std::vector<Entry> expected(const std::map<std::int64_t, ModelBest>& bests,
                                     const std::map<std::int64_t, std::string>& names) {
    std::vector<Entry> out;
    for (const auto& [p, b] : bests) out.push_back({0, p, names.at(p), b.score, b.record});
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) {
      return a.score != b.score ? a.score > b.score : a.record < b.record;
    });
    // Ranks count strictly higher scores, so 50, 50, 40 become 1, 1, 3 although the entries keep a
    // fixed order.
    for (Entry& e : out)
      e.rank = 1 + std::count_if(out.begin(), out.end(), [&](const Entry& o) { return o.score > e.score; });
    return out;
  }

  static void expectSame(const std::vector<Entry>& want, const std::vector<Entry>& got, const std::string& what) {
    // The assertion leaves only this helper, before the loop could index past the shorter list;
    // the calling test goes on.
    ASSERT_EQ(want.size(), got.size()) << what;
    for (std::size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(want[i].player, got[i].player) << what << " #" << i;
      EXPECT_EQ(want[i].score, got[i].score) << what << " #" << i;
      EXPECT_EQ(want[i].rank, got[i].rank) << what << " #" << i;
      EXPECT_EQ(want[i].record, got[i].record) << what << " #" << i;
      EXPECT_EQ(want[i].name, got[i].name) << what << " #" << i;
    }
  }

  // Declared before store_, because members are destroyed in reverse order: the store closes
  // before its folder object goes.
  TempDir dir_;
  std::unique_ptr<Store> store_;
};

TEST_P(StoreTest, LeaderboardsMatchAModelOfEachPlayersBest) {
  // A fixed seed gives the same submissions on each run, so a failing submission number can be
  // reproduced.
  std::mt19937 rng(20240601);
  const std::vector<std::string> boards{"classic_8", "boom_10"};
  std::vector<std::int64_t> players;
  std::map<std::int64_t, std::string> names;
  for (int i = 0; i < 40; ++i) {
    const std::string name = "p" + std::to_string(i);
    const auto id = store_->createPlayer(name, "token" + std::to_string(i), 1);
    players.push_back(id);
    names[id] = name;
  }
  std::map<std::string, std::map<std::int64_t, ModelBest>> model;
  // Each case aims at a different count level: 0 to 7 for ties, 250 to 269 around the first
  // boundary, 65,531 to 65,540 around the second, and the rest below 2^25.
  auto scoreOf = [&] {
    switch (rng() % 4) {
      case 0: return int(rng() % 8);                   // crowded ties
      case 1: return int(250 + rng() % 20);            // across 256
      case 2: return int((1 << 16) - 5 + rng() % 10);  // across 65,536
      default: return int(rng() % (1 << 25));          // anywhere, above 2^24 too
    }
  };
  // 500 submissions over 40 players and 2 boards make about six for each pair, enough for both
  // improved and worse scores.
  for (int n = 0; n < 500; ++n) {
    const std::string& board = boards[rng() % boards.size()];
    const std::int64_t player = players[rng() % players.size()];
    const int score = scoreOf();
    const SubmitResult r = submit(player, record(board, score, n));
    ASSERT_EQ(r.status, SubmitResult::Status::created);
    auto& bests = model[board];
    const auto it = bests.find(player);
    // Strictly greater: an equal score keeps the earlier record, and with it the earlier place
    // among ties.
    if (it == bests.end() || score > it->second.score) bests[player] = {score, r.record};
    // The rank belongs to the score just sent, even when it is not the player's best. His own best
    // is left out: with a best of 90, sending 40 against one rival on 60 gives rank 2, not 3.
    std::int64_t above = 0;
    for (const auto& [p, b] : bests)
      if (p != player && b.score > score) ++above;
    ASSERT_EQ(r.rank, above + 1) << "submission " << n;
  }
  for (const auto& board : boards) {
    const auto want = expected(model[board], names);
    // The limit of 100 is above the 40 players, so this returns the whole board.
    const Page top = store_->top(board, 100);
    EXPECT_EQ(top.total, std::int64_t(want.size()));
    expectSame(want, top.entries, board + " top");
    // Needs at least seven players on the board, or the slice of the expected list would run past
    // its end.
    const Page few = store_->top(board, 7);
    expectSame({want.begin(), want.begin() + 7}, few.entries, board + " top 7");
    for (std::size_t i = 0; i < want.size(); ++i) {
      for (int limit : {1, 5, 10}) {
        const auto page = store_->around(board, want[i].player, limit);
        ASSERT_TRUE(page);
        // The window the player is in, as near its middle as the ends allow.
        const int n = int(want.size());
        // An even limit puts the spare place below the player: 10 gives four above and five below.
        int first = int(i) - (limit - 1) / 2;
        // Slides the window back inside the board. With 40 entries and limit 10, index 0 gives -4,
        // raised to 0, and index 39 gives 35, lowered to 30. The outer max also covers a board
        // shorter than the limit, where n - limit is negative.
        first = std::max(0, std::min(first, n - limit));
        const int last = std::min(n, first + limit);
        expectSame({want.begin() + first, want.begin() + last}, page->entries,
                   board + " around #" + std::to_string(i) + " limit " + std::to_string(limit));
      }
    }
  }
  // A player without an entry gives no page at all, while a board without entries gives a page
  // with total 0.
  EXPECT_FALSE(store_->around("classic_8", 999999, 5));
  EXPECT_EQ(store_->top("time_8", 10).total, 0);
}

TEST_P(StoreTest, SameRecordIsOneEntryAndAnotherPlayersIsRefused) {
  const auto a = store_->createPlayer("a", "ta", 1), b = store_->createPlayer("b", "tb", 1);
  const SubmitResult first = submit(a, record("classic_8", 50, 1));
  ASSERT_EQ(first.status, SubmitResult::Status::created);
  // Sending the same record again is harmless for its owner: he gets the first id and the current
  // rank back, and the board still has one entry.
  const SubmitResult again = submit(a, record("classic_8", 50, 1));
  EXPECT_EQ(again.status, SubmitResult::Status::duplicate);
  EXPECT_EQ(again.record, first.record);
  EXPECT_EQ(again.rank, 1);
  EXPECT_EQ(submit(b, record("classic_8", 50, 1)).status, SubmitResult::Status::taken);
  EXPECT_EQ(store_->top("classic_8", 10).total, 1);
  EXPECT_EQ(store_->record(first.record), "{\"n\":1}");
  EXPECT_FALSE(store_->record(first.record + 100));
}

TEST_P(StoreTest, DailyBoardKeepsEachPlayersFirstFinishedGame) {
  const auto a = store_->createPlayer("a", "ta", 1), b = store_->createPlayer("b", "tb", 1);
  const std::string day = "daily_2026-01-01";
  // An unfinished game stays off the daily board and does not use up the player's one try, so the
  // next finished game still counts. Its 500 does reach the mode's board.
  const auto unfinished = submit(a, record("classic_8", 500, 1, day, false));
  EXPECT_FALSE(unfinished.dailyCounted);
  EXPECT_FALSE(unfinished.dailyRank);
  const auto first = submit(a, record("classic_8", 40, 2, day));
  EXPECT_TRUE(first.dailyCounted);
  EXPECT_EQ(first.dailyRank, 1);
  // The 90 is not counted, but the reply still carries the rank of the 40 that was.
  const auto better = submit(a, record("classic_8", 90, 3, day));
  EXPECT_FALSE(better.dailyCounted);
  EXPECT_EQ(better.dailyRank, 1);
  // 60 beats the 40 that stands for the first player, not his later 90, so this player takes rank
  // 1.
  const auto other = submit(b, record("classic_8", 60, 4, day));
  EXPECT_TRUE(other.dailyCounted);
  EXPECT_EQ(other.dailyRank, 1);
  const Page page = store_->top(day, 10);
  ASSERT_EQ(page.entries.size(), 2u);
  EXPECT_EQ(page.entries[0].player, b);
  EXPECT_EQ(page.entries[1].player, a);
  EXPECT_EQ(page.entries[1].score, 40);
  EXPECT_EQ(page.entries[1].record, first.record);
  // The mode's board has every game, the best counting.
  EXPECT_EQ(store_->top("classic_8", 10).entries[0].score, 500);
}

TEST_P(StoreTest, LimitCountsEverySubmissionInTheLastMinute) {
  const auto a = store_->createPlayer("a", "ta", 1), b = store_->createPlayer("b", "tb", 1);
  Submission s;
  s.player = a;
  s.perMinute = 3;
  s.now = 100;
  // No record has been set yet, so the submission is refused, but it still uses one of the three
  // places in the minute.
  EXPECT_EQ(store_->submit(s).status, SubmitResult::Status::refused);
  s.now = 130;
  s.record = record("classic_8", 1, 1);
  EXPECT_EQ(store_->submit(s).status, SubmitResult::Status::created);
  s.now = 159;
  s.record = record("classic_8", 2, 2);
  EXPECT_EQ(store_->submit(s).status, SubmitResult::Status::created);
  // The three are those at 100, 130 and 159, the refused one included.
  EXPECT_EQ(store_->recentSubmissions(a, 159), 3);
  s.record = record("classic_8", 3, 3);
  EXPECT_EQ(store_->submit(s).status, SubmitResult::Status::rateLimited);
  EXPECT_FALSE(store_->record(4));
  // Another player has a limit of his own.
  EXPECT_EQ(submit(b, record("classic_8", 4, 4), 159, 3).status, SubmitResult::Status::created);
  // The first one is more than 60 s old at 160.
  s.now = 160;
  // Sends the record that was turned away at 159. The answer is created, not duplicate, so the
  // limited attempt stored nothing.
  EXPECT_EQ(store_->submit(s).status, SubmitResult::Status::created);
  // Now 130, 159 and 160 count. The one at 100 is exactly 60 seconds old and has dropped out, and
  // the attempt over the limit was never counted.
  EXPECT_EQ(store_->recentSubmissions(a, 160), 3);
}

TEST_P(StoreTest, BulkLoadedBoardRanksLikeSubmittedOnes) {
  std::vector<BulkScore> rows;
  // 3001 is prime and does not divide 7919, so the 2000 scores are all different and lie between 0
  // and 3000. The top value 3000 comes up at i = 1913, and 1500 does not occur, so the player
  // added below has no ties.
  for (int i = 0; i < 2000; ++i) rows.push_back({"bulk" + std::to_string(i), (i * 7919) % 3001, "{}"});
  store_->bulkLoad("classic_8", rows, 5);
  const auto me = store_->createPlayer("me", "tme", 1);
  const SubmitResult r = submit(me, record("classic_8", 1500, 1));
  std::int64_t above = 0;
  for (const auto& row : rows) above += row.score > 1500;
  EXPECT_EQ(r.rank, above + 1);
  const Page top = store_->top("classic_8", 3);
  EXPECT_EQ(top.total, 2001);
  EXPECT_EQ(top.entries[0].score, 3000);
  // A limit of 3 leaves one neighbour on each side, which puts the player at index 1.
  const auto page = store_->around("classic_8", me, 3);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->entries[1].player, me);
  EXPECT_EQ(page->entries[1].rank, above + 1);
}

// Runs each test once for each store kind, with the kind as the suffix of the test's name.
INSTANTIATE_TEST_SUITE_P(Stores, StoreTest, ::testing::ValuesIn(kStoreKinds),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace varnel::server::test
