// The start benchmark's reference: an SDL program that does nothing of its
// own. It opens a window of the size asked, clears it, presents, logs when
// (as the game's --quit-after-first-frame does) and ends.
// Usage: varnel_bare_sdl WxH
#include <SDL.h>
#include <sys/resource.h>
#include <time.h>

#include <cstdio>

int main(int argc, char** argv) {
  int w = 0, h = 0;
  if (argc != 2 || std::sscanf(argv[1], "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0) {
    std::fprintf(stderr, "usage: %s WxH\n", argv[0]);
    return 2;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "no video: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_Renderer* r = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
  if (window && !r) r = SDL_CreateRenderer(window, -1, 0);
  if (!r) {
    std::fprintf(stderr, "no window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  SDL_RenderClear(r);
  SDL_RenderPresent(r);
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  rusage used{};
  getrusage(RUSAGE_SELF, &used);
  std::fprintf(stderr, "First frame on the screen at %.6f s (monotonic clock), %.6f s of CPU\n",
               double(now.tv_sec) + 1e-9 * double(now.tv_nsec),
               double(used.ru_utime.tv_sec + used.ru_stime.tv_sec) +
                   1e-6 * double(used.ru_utime.tv_usec + used.ru_stime.tv_usec));
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
