/*
 * Turns a calendar date into the seed of that day's game and does the date arithmetic around it.
 * Text is parsed strictly into year, month and day, and dates move to a day count and back, so
 * stepping a day is plain subtraction. dailySeed hashes whatever text it gets; dailyGame is the
 * way in that checks the date first.
 */
#include "rules/daily.h"

#include <cstdio>

namespace varnel {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, and back
// (H. Hinnant's civil calendar algorithms).
std::int64_t daysFromCivil(int y, int m, int d) {
  // Years are counted from March, which puts the leap day at the end: January and February belong
  // to the year before.
  y -= m <= 2;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  // With March as month 0, 1 March gives 2 / 5 + 0 = 0 and 1 April gives 155 / 5 + 0 = 31.
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return std::int64_t(era) * 146097 + doe - 719468;
}

struct Civil {
  int y, m, d;
};

Civil civilFromDays(std::int64_t z) {
  z += 719468;
  // Integer division rounds toward zero, so a negative count is shifted first to land in the era
  // below.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int doe = int(z - era * 146097);
  const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int mp = (5 * doy + 2) / 153;
  const int d = doy - (153 * mp + 2) / 5 + 1;
  const int m = mp < 10 ? mp + 3 : mp - 9;
  return {int(yoe + era * 400) + (m <= 2), m, d};
}

std::string format(const Civil& c) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", c.y, c.m, c.d);
  return text;
}

std::optional<Civil> parse(std::string_view t) {
  if (t.size() != 10 || t[4] != '-' || t[7] != '-') return std::nullopt;
  auto num = [&](std::size_t from, std::size_t n) {
    int v = 0;
    for (std::size_t i = from; i < from + n; ++i) {
      // -1 lies below the lowest year, month and day accepted, so one bad character rejects the
      // whole text.
      if (t[i] < '0' || t[i] > '9') return -1;
      v = v * 10 + (t[i] - '0');
    }
    return v;
  };
  const Civil c{num(0, 4), num(5, 2), num(8, 2)};
  if (c.y < 1970 || c.m < 1 || c.m > 12 || c.d < 1) return std::nullopt;
  // A day that does not exist comes back as another date.
  const Civil back = civilFromDays(daysFromCivil(c.y, c.m, c.d));
  if (back.y != c.y || back.m != c.m || back.d != c.d) return std::nullopt;
  return c;
}

}  // namespace

std::uint64_t dailySeed(std::string_view date) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  auto mix = [&](std::string_view part) {
    for (unsigned char c : part) {
      h ^= c;
      h *= 0x100000001b3ULL;
    }
  };
  mix("varnel-daily-");
  mix(date);
  return h & ((std::uint64_t(1) << 53) - 1);
}

std::optional<DailyGame> dailyGame(std::string_view date) {
  if (!isDate(date)) return std::nullopt;
  DailyGame g;
  g.date = std::string(date);
  g.seed = dailySeed(date);
  return g;
}

std::string utcDate(std::int64_t unixSeconds) {
  std::int64_t days = unixSeconds / 86400;
  // Rounds down before the epoch: for -1 the quotient is 0 and the remainder -1, so the day
  // becomes -1.
  if (unixSeconds % 86400 < 0) --days;
  return format(civilFromDays(days));
}

bool isDate(std::string_view text) { return parse(text).has_value(); }

std::optional<std::string> dayBefore(std::string_view date) {
  const auto c = parse(date);
  if (!c) return std::nullopt;
  const std::int64_t days = daysFromCivil(c->y, c->m, c->d);
  if (days <= 0) return std::nullopt;
  return format(civilFromDays(days - 1));
}

}  // namespace varnel
