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

// Calendar dates as ISO 8601 text, "2026-12-22", whatever the locale.
class DateText {
 public:
  // Years 0 to 9999.
  static std::string format(const std::chrono::year_month_day& date);
  // Exactly YYYY-MM-DD naming a real date; nothing else.
  static std::optional<std::chrono::year_month_day> parse(std::string_view text);
  // The local date.
  static std::chrono::year_month_day today();
  // Whole days from a to b, negative when b is earlier; 0 if either is not a valid date.
  static int daysBetween(const std::chrono::year_month_day& a, const std::chrono::year_month_day& b);
};

}  // namespace plat
