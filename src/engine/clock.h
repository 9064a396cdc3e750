#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

// Game time: advanced once per frame by the main loop, so everything timed
// in the game can be driven by a test at any speed.
class Clock {
 public:
  // Seconds since the clock started.
  double time() const { return time_; }
  // Length of the last frame in seconds.
  double deltaTime() const { return deltaTime_; }
  int frameCount() const { return frameCount_; }

  // One frame of dt seconds; a negative or non-finite dt counts as 0.
  void advance(double dt);

 private:
  double time_ = 0;
  double deltaTime_ = 0;
  int frameCount_ = 0;
};

// The wall clock. It can be pinned to a fixed instant so that anything that
// depends on the date (days since the last start) can be tested and scripted.
class WallClock {
 public:
  using TimePoint = std::chrono::system_clock::time_point;

  static TimePoint now();
  // Pins now() to that instant; std::nullopt goes back to the real clock.
  static void pin(std::optional<TimePoint> at);
  // The local calendar date of now().
  static std::chrono::year_month_day today();
};

// Calendar dates as ISO 8601 text, "2026-12-22", whatever the locale.
class DateText {
 public:
  // Years 0 to 9999; "" for an invalid date or a year outside them.
  static std::string format(const std::chrono::year_month_day& date);
  // Exactly YYYY-MM-DD naming a real date; nothing else.
  static std::optional<std::chrono::year_month_day> parse(std::string_view text);
  // WallClock::today().
  static std::chrono::year_month_day today();
  // Whole days from a to b, negative when b is earlier; 0 if either is not a valid date.
  static int daysBetween(const std::chrono::year_month_day& a, const std::chrono::year_month_day& b);
};

}  // namespace plat
