/*
 * Steps game time by frame lengths and, apart from that, supplies the wall clock and calendar
 * dates as text. Both wall-clock readers go through one optional instant that pin() replaces, so a
 * pinned time also decides today(). What DateText::format writes for a valid date, parse reads
 * back to the same date.
 */
#include "engine/clock.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace plat {

void Clock::advance(double dt) {
  // A NaN or infinity added to time_ would stay there for good; the frame is still counted.
  if (!std::isfinite(dt) || dt < 0) dt = 0;
  deltaTime_ = dt;
  time_ += dt;
  ++frameCount_;
}

namespace {

std::optional<WallClock::TimePoint>& pinned() {
  static std::optional<WallClock::TimePoint> at;
  return at;
}

}  // namespace

WallClock::TimePoint WallClock::now() { return pinned() ? *pinned() : std::chrono::system_clock::now(); }

void WallClock::pin(std::optional<TimePoint> at) { pinned() = at; }

std::chrono::year_month_day WallClock::today() {
  // Through the C library, which knows the local time zone without the
  // time zone database that std::chrono::current_zone() needs.
  const std::time_t now = std::chrono::system_clock::to_time_t(WallClock::now());
  std::tm local{};
  localtime_r(&now, &local);
  // The C library counts years from 1900 and months from 0, so 126 and 11 mean December 2026.
  return std::chrono::year_month_day{std::chrono::year(local.tm_year + 1900),
                                     std::chrono::month(static_cast<unsigned>(local.tm_mon + 1)),
                                     std::chrono::day(static_cast<unsigned>(local.tm_mday))};
}

std::string DateText::format(const std::chrono::year_month_day& date) {
  // A year past 9999 would need five digits and break the fixed ten-character form that parse
  // requires.
  if (!date.ok() || static_cast<int>(date.year()) < 0 || static_cast<int>(date.year()) > 9999) return {};
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()));
  return text;
}

std::optional<std::chrono::year_month_day> DateText::parse(std::string_view text) {
  // The length is checked first, which keeps this indexing and the digit reads below inside the
  // text.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  // Plain digit checks rather than a locale-aware parser.
  auto number = [&](std::size_t from, std::size_t count) -> int {
    int value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
      if (text[i] < '0' || text[i] > '9') return -1;
      value = value * 10 + (text[i] - '0');
    }
    return value;
  };
  const int year = number(0, 4);
  const int month = number(5, 2);
  const int day = number(8, 2);
  if (year < 0 || month < 0 || day < 0) return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                         std::chrono::day(static_cast<unsigned>(day))};
  // Digits alone do not make a date: 2026-02-30 gets this far and is rejected here.
  if (!date.ok()) return std::nullopt;
  return date;
}

std::chrono::year_month_day DateText::today() { return WallClock::today(); }

int DateText::daysBetween(const std::chrono::year_month_day& a, const std::chrono::year_month_day& b) {
  if (!a.ok() || !b.ok()) return 0;
  // Counting in sys_days takes care of month lengths and leap years: 2026-02-27 to 2026-03-01
  // gives 2.
  return static_cast<int>((std::chrono::sys_days(b) - std::chrono::sys_days(a)).count());
}

}  // namespace plat
