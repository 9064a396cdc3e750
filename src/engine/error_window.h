#pragma once
#include <filesystem>
#include <string>

struct SDL_Surface;

namespace plat {

// A message for what keeps the game from starting, drawn in a window of the
// game's own for when no message box can be shown (showErrorMessage): the
// text in the system's DejaVu font until the window is closed or a key is
// pressed (or closeAfter seconds, for tests). False when not even a window
// could be opened.
struct ErrorWindowOptions {
  std::filesystem::path fontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  double closeAfter = 0;  // 0: until the player closes it
  int width = 640, height = 360;
};
bool showErrorWindow(const std::string& title, const std::string& text, const ErrorWindowOptions& options = {});
// The picture that window shows: the title and the wrapped text on the
// game's dark background; nullptr without the font.
SDL_Surface* errorPicture(const std::string& title, const std::string& text, const ErrorWindowOptions& options);

}  // namespace plat
