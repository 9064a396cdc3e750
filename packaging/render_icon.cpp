// Rasterizes the game's SVG icon at one size into a PNG, with the same SVG
// loader the game draws its art with.
//   varnel_render_icon IN.svg OUT.png SIZE
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s IN.svg OUT.png SIZE\n", argv[0]);
    return 2;
  }
  const int size = std::atoi(argv[3]);
  if (size < 1 || size > 4096) {
    std::fprintf(stderr, "bad size %s\n", argv[3]);
    return 2;
  }
  SDL_RWops* in = SDL_RWFromFile(argv[1], "rb");
  if (!in) {
    std::fprintf(stderr, "cannot read %s: %s\n", argv[1], SDL_GetError());
    return 1;
  }
  SDL_Surface* icon = IMG_LoadSizedSVG_RW(in, size, size);
  SDL_RWclose(in);
  if (!icon || icon->w != size || icon->h != size) {
    std::fprintf(stderr, "cannot draw %s at %d: %s\n", argv[1], size, IMG_GetError());
    return 1;
  }
  const int rc = IMG_SavePNG(icon, argv[2]);
  SDL_FreeSurface(icon);
  if (rc != 0) {
    std::fprintf(stderr, "cannot write %s: %s\n", argv[2], IMG_GetError());
    return 1;
  }
  return 0;
}
