/*
 * Translates game modes to their text names and back; the reverse lookup compares with modeName
 * itself, so both directions share one spelling.
 */
#include "rules/game_mode.h"

namespace varnel {

std::string modeName(GameMode m) {
  switch (m) {
    case GameMode::classic: return "classic";
    case GameMode::hexa: return "hexa";
    case GameMode::boom: return "boom";
    case GameMode::time: return "time";
  }
  return "classic";
}

std::optional<GameMode> modeFromName(std::string_view name) {
  for (GameMode m : {GameMode::classic, GameMode::hexa, GameMode::boom, GameMode::time})
    if (modeName(m) == name) return m;
  return std::nullopt;
}

}  // namespace varnel
