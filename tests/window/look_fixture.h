#pragma once
// Pictures of the real game drawn offscreen: a game fixture whose driver can
// take screenshots, where they go, and how bright a part of one is.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "integration/game_fixture.h"

namespace varnel::testing_support {

// VARNEL_SHOT_DIR keeps the pictures; otherwise they go to the temp folder.
inline std::filesystem::path shotDir() {
  if (const char* d = std::getenv("VARNEL_SHOT_DIR")) return d;
  return std::filesystem::temp_directory_path();
}

// Mean brightness (0..255) of a screen rectangle of a PNG; -1 if unreadable.
inline double brightness(const std::filesystem::path& png, SDL_Rect r) {
  SDL_Surface* raw = IMG_Load(png.string().c_str());
  if (!raw) return -1;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(raw);
  if (!s) return -1;
  double sum = 0;
  int n = 0;
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x) {
      const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
      sum += (p[0] + p[1] + p[2]) / 3.0;
      ++n;
    }
  SDL_FreeSurface(s);
  return n ? sum / n : -1;
}

class LookFixture : public GameFixture {
 protected:
  // The game fixture's driver takes no pictures; this one draws offscreen.
  void withCamera() {
    driver = std::make_unique<Driver>(*engine, Driver::Hooks{[this] { runner->frame(); }, [this](const std::string& f) {
                                        return runner->screenshot(f);
                                      }});
    addGameCommands(*driver);
  }
};

}  // namespace varnel::testing_support
