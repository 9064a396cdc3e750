/*
 * Draws a title and a text into a surface in memory, then shows that surface in a plain window
 * until it is dismissed or its time runs out. The picture is made before the video subsystem
 * starts, so a missing font ends the attempt without opening a window. The loop only copies the
 * finished picture to the screen. Every SDL object made on the way is released here, except the
 * picture errorPicture returns, which its caller must free.
 */
#include "engine/error_window.h"

#include <SDL.h>

#include <algorithm>
#include <tuple>

#include "engine/log.h"
#include "engine/sdl_libs.h"

namespace plat {

namespace {

// The game's dark background and its light text.
constexpr SDL_Color kText{236, 238, 252, 255};
constexpr SDL_Color kTitle{255, 214, 102, 255};
constexpr Uint8 kBackground[3] = {22, 26, 54};

}  // namespace

SDL_Surface* errorPicture(const std::string& title, const std::string& text, const ErrorWindowOptions& options) {
  const FontLibrary* ttf = fontLibrary();
  if (!ttf || ttf->TTF_Init() != 0) return nullptr;  // counted: a renderer's stays started
  SDL_Surface* picture = nullptr;
  // The 1 hands the file stream over to the font library, which closes it.
  TTF_Font* titleFont = ttf->TTF_OpenFontRW(SDL_RWFromFile(options.fontFile.c_str(), "rb"), 1, 24);
  TTF_Font* font = ttf->TTF_OpenFontRW(SDL_RWFromFile(options.fontFile.c_str(), "rb"), 1, 16);
  if (titleFont && font) {
    picture = SDL_CreateRGBSurfaceWithFormat(0, options.width, options.height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (picture) {
      SDL_FillRect(picture, nullptr, SDL_MapRGB(picture->format, kBackground[0], kBackground[1], kBackground[2]));
      const int margin = 24;
      // The default width of 640 leaves 640 - 48 = 592 pixels for a line.
      const Uint32 wrap = Uint32(std::max(100, options.width - 2 * margin));
      int y = margin;
      for (auto [face, words, colour] : {std::tuple{titleFont, &title, kTitle}, std::tuple{font, &text, kText}}) {
        SDL_Surface* line = ttf->TTF_RenderUTF8_Blended_Wrapped(face, words->c_str(), colour, wrap);
        // A text that fails to render is skipped without moving y, so the next one takes its
        // place.
        if (!line) continue;
        SDL_Rect at{margin, y, line->w, line->h};
        SDL_BlitSurface(line, nullptr, picture, &at);
        // A title 30 pixels high puts the text at 24 + 30 + 12 = 66.
        y += line->h + margin / 2;
        SDL_FreeSurface(line);
      }
    }
  }
  // Fonts must be closed before TTF_Quit, which may shut the library down.
  if (font) ttf->TTF_CloseFont(font);
  if (titleFont) ttf->TTF_CloseFont(titleFont);
  ttf->TTF_Quit();
  return picture;
}

bool showErrorWindow(const std::string& title, const std::string& text, const ErrorWindowOptions& options) {
  SDL_Surface* picture = errorPicture(title, text, options);
  if (!picture) {
    Log::error("No font to draw the message with (" + options.fontFile.string() + ")");
    return false;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    SDL_FreeSurface(picture);
    return false;
  }
  SDL_Window* window =
      SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width, options.height, 0);
  bool shown = false;
  if (window) {
    const Uint64 start = SDL_GetTicks64();
    for (bool open = true; open;) {
      // Drawn again at every event: an exposed or moved window keeps its text.
      if (SDL_Surface* screen = SDL_GetWindowSurface(window)) {
        SDL_BlitSurface(picture, nullptr, screen, nullptr);
        // One successful update is enough: a later failure does not turn the result back to false.
        shown = SDL_UpdateWindowSurface(window) == 0 || shown;
      }
      SDL_Event ev;
      // The wait ends after 100 ms even without an event, so closeAfter is checked in a quiet
      // window too.
      if (SDL_WaitEventTimeout(&ev, 100)) {
        if (ev.type == SDL_QUIT || ev.type == SDL_KEYDOWN || ev.type == SDL_MOUSEBUTTONUP ||
            (ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_CLOSE))
          open = false;
      }
      if (options.closeAfter > 0 && double(SDL_GetTicks64() - start) / 1000.0 >= options.closeAfter) open = false;
    }
    SDL_DestroyWindow(window);
  }
  SDL_FreeSurface(picture);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  return shown;
}

}  // namespace plat
