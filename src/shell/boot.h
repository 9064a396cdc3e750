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
  // A record file to watch: the viewer opens on it, playing at 1x (a file
  // that cannot be watched says why over the main screen).
  std::optional<std::string> replay;
};

// Builds the first scene: the run-long components and the user-interface
// canvas, then opens the first screen.
void bootGame(plat::Engine& engine, const BootOptions& options);

}  // namespace varnel
