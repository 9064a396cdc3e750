// The statistics line: what it reads, what it refuses, and how a game adds.
#include <gtest/gtest.h>

#include "persistence/game_stats.h"

namespace varnel {
namespace {

// Checks GameStats as a running tally and as a line of text: add builds up the counts, toText
// writes them and parse reads them back. The values follow from twelve games scoring 10 to 120:
// 780 in total, 780 / 12 = 65 on average, 1 + ... + 12 = 78 lines, and a longest streak of 3 from
// i % 4.
TEST(GameStats, AddKeepsTheBestTheSumsAndTheLastTenScores) {
  GameStats s;
  for (int i = 1; i <= 12; ++i) s.add(i * 10, i, i % 4);
  EXPECT_EQ(s.played, 12);
  EXPECT_EQ(s.best, 120);
  EXPECT_EQ(s.total, 780);
  EXPECT_EQ(s.average(), 65);
  EXPECT_EQ(s.lines, 78);
  EXPECT_EQ(s.longestStreak, 3);
  ASSERT_EQ(s.recent.size(), 10u);
  EXPECT_EQ(s.recent.front(), 30) << "the oldest two went";
  EXPECT_EQ(s.recent.back(), 120);
  GameStats back;
  ASSERT_TRUE(GameStats::parse(s.toText(), back));
  EXPECT_EQ(back.toText(), s.toText());
  EXPECT_EQ(GameStats{}.average(), 0) << "no games, no division";
}

TEST(GameStats, DamagedLinesAreRefused) {
  const char* bad[] = {"",
                       "1,2,3",
                       "1,2,3,4,5,6,7",
                       "a,2,3,4,5,",
                       "1,-2,3,4,5,",
                       "1,2,3,4,5,7;x",
                       "1,2,3,4,5,;",
                       "99999999999,1,1,1,1,",
                       "1, 2,3,4,5,"};
  for (const char* text : bad) {
    GameStats s;
    // The 7 is a marker: parse may change its output only once the whole line has been accepted.
    s.played = 7;
    std::string why;
    EXPECT_FALSE(GameStats::parse(text, s, &why)) << text;
    EXPECT_FALSE(why.empty()) << text;
    EXPECT_EQ(s.played, 7) << "left as it was: " << text;
  }
  GameStats s;
  // An empty last field means no scores, while the lone ";" refused above would separate two empty
  // ones. The reason argument may be left out.
  EXPECT_TRUE(GameStats::parse("2,50,60,3,1,", s)) << "no recent scores";
  EXPECT_TRUE(s.recent.empty());
}

TEST(GameStats, KeysNameTheModeAndTheBoard) {
  EXPECT_EQ(statsKey(GameMode::classic, false), "Stats_classic_8");
  EXPECT_EQ(statsKey(GameMode::time, true), "Stats_time_10");
  EXPECT_EQ(statsKey(GameMode::hexa, true), "Stats_hexa") << "one hexa board";
}

}  // namespace
}  // namespace varnel
