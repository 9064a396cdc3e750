/*
 * Checks the daily game's seed against a hash worked out here by hand, and the date functions at
 * the edges of days, months and years.
 */
#include "rules/daily.h"

#include <gtest/gtest.h>

namespace varnel {
namespace {

TEST(Daily, SeedIsThePublishedFunctionOfTheDate) {
  // FNV-1a 64 of "varnel-daily-2026-01-01", low 53 bits: the value the
  // server documents, so another client can check its own.
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (unsigned char c : std::string("varnel-daily-2026-01-01")) {
    h ^= c;
    h *= 0x100000001b3ULL;
  }
  // The mask keeps the low 53 bits, so the seed also fits exactly in a double, as JSON numbers are
  // often read.
  EXPECT_EQ(dailySeed("2026-01-01"), h & ((1ULL << 53) - 1));
  EXPECT_NE(dailySeed("2026-01-01"), dailySeed("2026-01-02"));
  EXPECT_LT(dailySeed("2026-01-01"), 1ULL << 53);
  const auto game = dailyGame("2026-01-01");
  ASSERT_TRUE(game);
  EXPECT_EQ(game->mode, GameMode::classic);
  EXPECT_EQ(game->board, 8);
  EXPECT_EQ(game->seed, dailySeed("2026-01-01"));
  EXPECT_FALSE(dailyGame("2026-1-1"));
}

TEST(Daily, UtcDatesAndTheDayBefore) {
  EXPECT_EQ(utcDate(0), "1970-01-01");
  // One second before midnight; the next value, 20454 whole days of 86400 seconds, starts the new
  // year. Time -1 must round down to the day before 1970.
  EXPECT_EQ(utcDate(1767225599), "2025-12-31");
  EXPECT_EQ(utcDate(1767225600), "2026-01-01");
  EXPECT_EQ(utcDate(951782400), "2000-02-29");
  EXPECT_EQ(utcDate(-1), "1969-12-31");
  EXPECT_EQ(dayBefore("2026-01-01"), "2025-12-31");
  EXPECT_EQ(dayBefore("2024-03-01"), "2024-02-29");
  EXPECT_EQ(dayBefore("2023-03-01"), "2023-02-28");
  EXPECT_FALSE(dayBefore("1970-01-01"));
  const struct {
    const char* text;
    bool date;
  } cases[] = {{"2026-01-01", true},  {"2024-02-29", true},      {"2023-02-29", false}, {"1900-02-28", false},
               {"2026-13-01", false}, {"2026-00-10", false},     {"2026-04-31", false}, {"2026-01-1", false},
               {"2026/01/01", false}, {"２０２６-01-01", false}, {"", false},           {"9999-12-31", true}};
  // Real dates before 1970 are refused too, as 1900-02-28 shows, which matches dayBefore() having
  // no answer for 1970-01-01.
  for (const auto& c : cases) EXPECT_EQ(isDate(c.text), c.date) << c.text;
}

}  // namespace
}  // namespace varnel
