#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include "engine/label.h"

#include "engine/label.h"

namespace plat {

class Engine;

// Where the window was: its place (the top left corner of its frame, as a
// window manager places it; the window itself when there is no frame) and
// size while neither fullscreen nor maximized, and whether it was either.
struct WindowGeometry {
  int x = 0, y = 0, width = 0, height = 0;
  bool maximized = false;
  bool fullscreen = false;

  // "x=10\ny=20\nwidth=800\n..." lines; empty on text that lacks a usable
  // size or has a line it cannot read.
  static std::optional<WindowGeometry> parse(const std::string& text);
  std::string format() const;
  friend bool operator==(const WindowGeometry&, const WindowGeometry&) = default;
};

// A rectangle of a display, in desktop pixels.
struct DisplayArea {
  int x = 0, y = 0, width = 0, height = 0;
};

// Where a remembered window goes on the displays there are now: the same
// place when it is still mostly on one of them, else centred on the first;
// never larger than that display's area. Empty without a display.
std::optional<WindowGeometry> placeOnDisplays(const WindowGeometry& wanted, const std::vector<DisplayArea>& displays);

struct WindowOptions {
  std::string title = "Varnel";
  // Pixels; without it the remembered window, else defaultWindowSize.
  std::optional<std::pair<int, int>> size;
  std::optional<WindowGeometry> restore;
  // Told where the window is whenever that changes and when it closes.
  std::function<void(const WindowGeometry&)> onGeometry;
  // The window's icon (an SVG or PNG picture); empty: none.
  std::filesystem::path iconFile;
  // Where rasterized pictures are kept between runs; empty: nowhere.
  std::filesystem::path spriteCacheDir;
  // Called once the first frame is on the screen (for measurements).
  std::function<void()> afterFirstPresent;
};

// Opens the window and runs the game until it is closed or asked to quit.
// Losing focus, minimizing, closing and SIGTERM/SIGINT all reach the game as
// focus loss first. Returns the process exit code.
int runWindow(Engine& engine, const WindowOptions& options);

// Builds the engine a window run plays (on a worker thread, while the window
// and its renderer open); null when there is none to play, which ends the run
// with exit code 1 (the builder says why). The engine must outlive the run.
using EngineBuilder = std::function<Engine*()>;
// The same, with the engine built by the run itself. The builder may still
// fill options.iconFile: it is read after the builder has returned.
int runWindow(const EngineBuilder& build, const WindowOptions& options);

// Connects to the display a window run needs (SDL's video); empty when
// there is one, else a sentence for the player. Debian's SDL would fall
// back to an offscreen driver and run unseen: that counts as none unless
// SDL_VIDEODRIVER asks for it. Each success is matched by closeDisplay().
std::string openDisplay();
void closeDisplay();

// A message box for what keeps the game from starting; false when none
// could be shown (no display, no dialog program on a desktop that needs one).
bool showErrorMessage(const Label& title, const Label& text);

// (error_window.h draws it in a window of the game's own.)

// The window size used when none is given or remembered: on a wide
// display a 16:9 window of at most 80 % of it, on a tall one the largest
// 9:16 within 90 %.
std::pair<int, int> defaultWindowSize(int displayW, int displayH);

}  // namespace plat
