#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "rules/game_mode.h"

namespace plat {
class PrefStore;
}

namespace varnel {

// The finished games of one mode on one board as an earlier version kept
// them in the preference store, one line of text ("Stats_classic_8", ...,
// "Stats_hexa"). The game reads them to fold them into the statistics it
// counts from records (game_history.h); it writes them no more.
struct GameStats {
  static constexpr int kRecent = 10;  // scores kept for the chart, oldest first

  int played = 0;
  int best = 0;
  std::int64_t total = 0;  // all scores summed, for the average
  std::int64_t lines = 0;
  int longestStreak = 0;
  std::vector<int> recent;

  int average() const { return played > 0 ? int(total / played) : 0; }
  // With one more finished game.
  void add(int score, int gameLines, int gameStreak);

  std::string toText() const;
  // Unreadable text gives nothing (and `problem` says why).
  static bool parse(const std::string& text, GameStats& out, std::string* problem = nullptr);
};

std::string statsKey(GameMode mode, bool largeBoard);
// The stored statistics; damaged ones are logged and read as none, and stay
// stored until the next finished game replaces them.
GameStats readStats(const plat::PrefStore& prefs, GameMode mode, bool largeBoard);
void recordGame(plat::PrefStore& prefs, GameMode mode, bool largeBoard, int score, int lines, int streak);

}  // namespace varnel
