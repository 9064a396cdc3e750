/*
 * Checks conversion between dates and text, the wall clock that gives today's date, and the clock
 * that adds up frame times. Text and date must survive the round trip, and whatever cannot do so
 * yields an empty string or no value. The wall clock tests pin an instant and change the process's
 * time zone, so their fixture restores both afterwards.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/clock.h"

using namespace plat;
using namespace std::chrono;

namespace {

// Does no checking: year_month_day can hold impossible dates such as 30 February, which some cases
// rely on.
constexpr year_month_day ymd(int y, unsigned m, unsigned d) { return year_month_day{year(y), month(m), day(d)}; }

TEST(DateText, FormatsAndParsesBackEveryValidDate) {
  struct Case {
    year_month_day date;
    const char* text;
  };
  const std::vector<Case> cases = {
      {ymd(2026, 12, 22), "2026-12-22"}, {ymd(2024, 2, 29), "2024-02-29"},  {ymd(2000, 1, 1), "2000-01-01"},
      {ymd(0, 1, 1), "0000-01-01"},      {ymd(9999, 12, 31), "9999-12-31"}, {ymd(987, 7, 4), "0987-07-04"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DateText::format(c.date), c.text);
    EXPECT_EQ(DateText::parse(c.text), c.date) << c.text;
  }
  EXPECT_EQ(DateText::parse(DateText::format(DateText::today())), DateText::today());
}

TEST(DateText, ParseAcceptsOnlyExactRealDates) {
  // Several texts have the right length and fail only on content: 1900 is no leap year, since it
  // divides by 100 but not by 400, and a sign may not stand in for a digit. The last text is split
  // into two literals so that its hex escape does not swallow the digits that follow.
  for (const char* text : {"", "2026-12-2", "2026-12-222", "2026-13-01", "2026-00-10", "2026-04-31", "2023-02-29",
                           "1900-02-29", "2026/12/22", "22.12.2026", "12/22/2026", " 2026-12-22", "2026-12-22 ",
                           "+026-12-22", "-026-12-22", "2026-1a-22", "2026-12-22T00:00",
                           "\xef\xbc\x92"
                           "026-12-22"}) {
    EXPECT_EQ(DateText::parse(text), std::nullopt) << "'" << text << "'";
  }
}

// Years must fit four digits without a sign, so -1 and 10000 give an empty string just as
// impossible days do.
TEST(DateText, FormatGivesNothingForDatesItCannotWriteBack) {
  EXPECT_EQ(DateText::format(ymd(2026, 2, 30)), "");
  EXPECT_EQ(DateText::format(ymd(2026, 13, 1)), "");
  EXPECT_EQ(DateText::format(ymd(-1, 1, 1)), "");
  EXPECT_EQ(DateText::format(ymd(10000, 1, 1)), "");
}

TEST(DateText, DaysBetweenCountsWholeCalendarDays) {
  struct Case {
    year_month_day from, to;
    int days;
  };
  // The count is signed and follows leap years: 28 February to 1 March is 2 days in 2024 and 1 in
  // 2023. An impossible date on one side gives 0.
  const std::vector<Case> cases = {
      {ymd(2026, 12, 22), ymd(2026, 12, 22), 0},  {ymd(2026, 12, 22), ymd(2026, 12, 25), 3},
      {ymd(2026, 12, 25), ymd(2026, 12, 22), -3}, {ymd(2024, 2, 28), ymd(2024, 3, 1), 2},
      {ymd(2023, 2, 28), ymd(2023, 3, 1), 1},     {ymd(2026, 12, 31), ymd(2027, 1, 1), 1},
      {ymd(2000, 1, 1), ymd(2001, 1, 1), 366},    {ymd(2026, 2, 30), ymd(2026, 3, 1), 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DateText::daysBetween(c.from, c.to), c.days)
        << DateText::format(c.from) << " -> " << DateText::format(c.to);
  }
}

// Pins the wall clock and the time zone, and puts both back.
class WallClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Copied into a string because a later setenv may invalidate the pointer from getenv.
    if (const char* tz = std::getenv("TZ")) savedTz = tz;
  }
  void TearDown() override {
    WallClock::pin(std::nullopt);
    if (savedTz) {
      setenv("TZ", savedTz->c_str(), 1);
    } else {
      // A variable that was unset must become unset again; an empty TZ would not be the same
      // state.
      unsetenv("TZ");
    }
    tzset();
  }
  static void useZone(const char* tz) {
    setenv("TZ", tz, 1);
    // Makes the C library read the changed TZ, without which local time could keep the former
    // zone.
    tzset();
  }
  std::optional<std::string> savedTz;
};

TEST_F(WallClockTest, TodayIsTheLocalDateOfThePinnedInstant) {
  // 2026-12-22 23:30 UTC is already the 23rd two hours east of Greenwich.
  const auto instant = sys_days(ymd(2026, 12, 22)) + hours(23) + minutes(30);
  WallClock::pin(instant);
  EXPECT_EQ(WallClock::now(), instant);

  useZone("UTC0");
  EXPECT_EQ(DateText::format(DateText::today()), "2026-12-22");
  // POSIX zone texts count hours west as positive, so -2 means two hours east: 23:30 becomes 01:30
  // on the 23rd.
  useZone("EET-2");
  EXPECT_EQ(DateText::format(DateText::today()), "2026-12-23");

  // Three days on, a date text stored "then" is three days old.
  const std::string stored = DateText::format(DateText::today());
  WallClock::pin(instant + days(3));
  EXPECT_EQ(DateText::daysBetween(*DateText::parse(stored), DateText::today()), 3);

  WallClock::pin(std::nullopt);
  const auto real = system_clock::now();
  EXPECT_LT(abs(duration_cast<seconds>(WallClock::now() - real).count()), 5);
}

TEST(Clock, AdvancesByFramesAndIgnoresBadSteps) {
  Clock clock;
  EXPECT_EQ(clock.time(), 0);
  clock.advance(0.25);
  clock.advance(0.5);
  EXPECT_DOUBLE_EQ(clock.time(), 0.75);
  EXPECT_DOUBLE_EQ(clock.deltaTime(), 0.5);
  // A bad step still counts as a frame but has length 0: two good and three bad ones give 5
  // frames, and the time stays at 0.75.
  for (double bad : {-1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
    clock.advance(bad);
    EXPECT_EQ(clock.deltaTime(), 0);
  }
  EXPECT_DOUBLE_EQ(clock.time(), 0.75);
  EXPECT_EQ(clock.frameCount(), 5);
}

}  // namespace
