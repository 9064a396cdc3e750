#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace varnel {

enum class GameMode { classic = 0, hexa = 3, boom = 6, time = 9 };
enum class UpcomingBlockFillMode { AddNewOnAllEmpty = 0, AddNewOnAnyUse = 1 };

// "classic", "hexa", "boom", "time": the form used in stored keys and texts.
std::string modeName(GameMode m);
std::optional<GameMode> modeFromName(std::string_view name);

}  // namespace varnel
