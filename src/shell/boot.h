#pragma once
#include <optional>
#include <string>

namespace plat {
class Engine;
}

namespace varnel {

struct BootOptions {
  std::optional<std::string> play;  // mode name
  std::optional<int> board;         // 8 or 10
  // With play: the mode's guided first game instead of a normal game.
  bool guided = false;
  // The language for this run instead of the stored setting ("system" or a code).
  std::optional<std::string> lang;
};

// Builds the first scene: the run-long components and the user-interface
// canvas, then opens the first screen.
void bootGame(plat::Engine& engine, const BootOptions& options);

}  // namespace varnel
