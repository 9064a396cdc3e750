#pragma once
// Pictures of the real game drawn offscreen: a game fixture whose driver can
// take screenshots, where they go, and how bright a part of one is.
#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include <unistd.h>

#include "integration/game_fixture.h"

namespace varnel::testing_support {

// VARNEL_SHOT_DIR keeps the pictures; otherwise they go to a folder of the
// process under the temp folder, removed when the process ends.
inline std::filesystem::path shotDir() {
  if (const char* d = std::getenv("VARNEL_SHOT_DIR")) return d;
  struct Scratch {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("varnel-shots-" + std::to_string(::getpid()));
    Scratch() { std::filesystem::create_directories(dir); }
    ~Scratch() {
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    }
  };
  static const Scratch scratch;
  return scratch.dir;
}

struct Rgb {
  double r = -1, g = -1, b = -1;
};

// Mean colour (0..255 a channel) of a screen rectangle of a PNG; -1s if unreadable.
inline Rgb meanColor(const std::filesystem::path& png, SDL_Rect r) {
  SDL_Surface* raw = IMG_Load(png.string().c_str());
  if (!raw) return {};
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(raw);
  if (!s) return {};
  Rgb sum{0, 0, 0};
  int n = 0;
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x) {
      const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
      sum.r += p[0];
      sum.g += p[1];
      sum.b += p[2];
      ++n;
    }
  SDL_FreeSurface(s);
  if (!n) return {};
  return {sum.r / n, sum.g / n, sum.b / n};
}

// Mean brightness (0..255) of a screen rectangle of a PNG; -1 if unreadable.
inline double brightness(const std::filesystem::path& png, SDL_Rect r) {
  const Rgb c = meanColor(png, r);
  return (c.r + c.g + c.b) / 3.0;
}

// How far apart two colours are (0..441).
inline double colorDistance(Rgb a, Rgb b) {
  return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
}

class LookFixture : public GameFixture {
 protected:
  // The game fixture's driver takes no pictures; this one draws offscreen.
  void withCamera() {
    driver = std::make_unique<Driver>(
        *engine,
        Driver::Hooks{[this] { runner->frame(); }, [this](const std::string& f) { return runner->screenshot(f); }});
    addGameCommands(*driver);
  }
};

}  // namespace varnel::testing_support
