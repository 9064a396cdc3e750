#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace plat {

class Engine;

struct WindowOptions {
  std::string title = "Varnel";
  // Pixels; without it the largest 9:16 size within 90 % of the display.
  std::optional<std::pair<int, int>> size;
  // Where rasterized pictures are kept between runs; empty: nowhere.
  std::filesystem::path spriteCacheDir;
  // Called once the first frame is on the screen (for measurements).
  std::function<void()> afterFirstPresent;
};

// Opens the window and runs the game until it is closed or asked to quit.
// Losing focus, minimizing, closing and SIGTERM/SIGINT all reach the game as
// focus loss first. Returns the process exit code.
int runWindow(Engine& engine, const WindowOptions& options);

// The window size used when none is given.
std::pair<int, int> defaultWindowSize(int displayW, int displayH);

}  // namespace plat
