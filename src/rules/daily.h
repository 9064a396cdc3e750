#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "rules/game_mode.h"

namespace varnel {

// The daily game: one game a day for everyone, the same on every device and
// on the server, playable offline because its seed is a published function
// of the UTC date alone:
//   seed = FNV-1a 64 of the ASCII text "varnel-daily-YYYY-MM-DD",
//          keeping the low 53 bits (so JavaScript numbers hold it exactly).
// Always classic mode on the 8 x 8 board.
struct DailyGame {
  std::string date;  // YYYY-MM-DD
  GameMode mode = GameMode::classic;
  int board = 8;
  std::uint64_t seed = 0;
};

std::uint64_t dailySeed(std::string_view date);
// Empty when the text is not a real calendar date written YYYY-MM-DD.
std::optional<DailyGame> dailyGame(std::string_view date);

// Dates as the daily game counts them; the caller brings the clock.
// The UTC date of a moment given in seconds since 1970-01-01 00:00 UTC.
std::string utcDate(std::int64_t unixSeconds);
// Whether the text is a real date (1970-01-01 to 9999-12-31) written YYYY-MM-DD.
bool isDate(std::string_view text);
// The day before a valid date; empty for an invalid one or 1970-01-01.
std::optional<std::string> dayBefore(std::string_view date);

}  // namespace varnel
