#pragma once
#include "persistence/mode_state.h"

namespace varnel {

// Key stems and identifiers shared by several components.
struct Constants {
  static constexpr const char* gameModeKey = "GameMode";
  static constexpr const char* boomModeKey = kBoomModeStem;
  static constexpr const char* timeModeKey = kTimeModeStem;
  static constexpr const char* boosterBoomKey = "Boom";
  static constexpr const char* boosterVideoKey = "Video";
  static constexpr const char* boosterClearColumnKey = "Column";
  static constexpr const char* boosterClearRowKey = "Row";

  // Settings: the store listing and the two leaderboards.
  static constexpr const char* OneLinkURL = VARNEL_STORE_URL;
  static constexpr const char* LeaderboardScoreIDClassic = "varnel.leaderboard.classic";
  static constexpr const char* LeaderboardScoreIDHexa = "varnel.leaderboard.hexa";
};

}  // namespace varnel
