/*
 * Opens an SDL window with its renderer and drives the engine from a single loop. Each pass hands
 * the waiting events to the engine, steps it by the time passed, draws only if the picture's
 * signature changed or a redraw is forced, and then sleeps for the rest of the frame. Termination
 * signals only set a flag, which the loop reads after its events. Both ways of closing report
 * focus loss before asking the engine to quit, and the renderer is released before its window.
 */
#include "platform/window_loop.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <csignal>

#include "platform/audio.h"
#include "platform/draw_signature.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/renderer.h"
#include "platform/services.h"

namespace plat {

namespace {

std::atomic<bool> g_terminate{false};

// Only sets the flag: logging or saving is not allowed inside a signal handler, so the loop does
// that work.
extern "C" void onTerminateSignal(int) { g_terminate = true; }

void installSignalHandlers() {
  struct sigaction sa {};
  sa.sa_handler = onTerminateSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
}

// After this long without a change the loop steps at kStillFrame.
constexpr double kStillAfter = 0.5;
// Equal to the 0.1 s limit on dt in runWindow. With 0.2 here, a resting game would advance 0.1 s
// for each 0.2 s that passes.
constexpr double kStillFrame = 0.1;

Vec2 logicalPoint(SDL_Window* window, int x, int y) {
  (void)window;
  return Vec2{float(x), float(y)};
}

}  // namespace

// Takes 90 % of the height first and falls back to the width if that is too wide. 1920 x 1080
// gives 546 x 972; 600 x 1200 would need 607 across, so it becomes 540 x 960. The result is at
// least 180 x 320, even on a tiny display.
std::pair<int, int> defaultWindowSize(int displayW, int displayH) {
  const float maxW = displayW * 0.9f, maxH = displayH * 0.9f;
  float h = maxH, w = h * 9.0f / 16.0f;
  if (w > maxW) {
    w = maxW;
    h = w * 16.0f / 9.0f;
  }
  return {std::max(180, int(w)), std::max(320, int(h))};
}

int runWindow(Engine& engine, const WindowOptions& options) {
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Log::error(std::string("Cannot open a window: ") + SDL_GetError());
    return 1;
  }
  // Comes after SDL's start-up, which can install its own handlers for the same two signals; these
  // have to replace them.
  installSignalHandlers();
  std::pair<int, int> size{720, 1280};
  if (options.size) {
    size = *options.size;
  } else {
    // The usable area leaves out task bars and docks. If it cannot be had, the full display bounds
    // are tried, and the 1280 x 720 set here is the last resort.
    SDL_Rect usable{0, 0, 1280, 720};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
    size = defaultWindowSize(usable.w, usable.h);
  }
  SDL_Window* window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.first,
                                        size.second, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) {
    Log::error(std::string("Cannot open a window: ") + SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return 1;
  }
  SDL_SetWindowMinimumSize(window, 270, 480);
  Renderer::Options ro;
  ro.fontsDir = engine.assets().path("fonts");
  ro.spriteCacheDir = options.spriteCacheDir;
  auto renderer = Renderer::forWindow(window, engine.sprites(), ro);
  if (!renderer) {
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return 1;
  }
  engine.setSystem(std::make_unique<DesktopSystemAccess>());
  {
    int w = 0, h = 0;
    // Window units, not drawable pixels, which can be more on a high-density display. Mouse events
    // use the same units, so pointer positions match the engine's size.
    SDL_GetWindowSize(window, &w, &h);
    engine.resize(w, h);
  }

  bool focused = true;
  // Frames whose picture would not change are not drawn again.
  std::uint64_t lastSignature = 0;
  // Starts true so that the first frame is drawn whatever its signature is.
  bool mustDraw = true;
  bool presented = false;
  // Tells the engine once per loss: minimizing can send both a minimize and a focus event, and
  // closing may follow either.
  auto loseFocus = [&] {
    if (focused) engine.notifyFocus(false);
    focused = false;
  };
  Uint64 last = SDL_GetPerformanceCounter();
  Uint64 lastChange = last;  // the last drawn change or input
  const double freq = double(SDL_GetPerformanceFrequency());
  while (!engine.quitRequested()) {
    SDL_Event ev;
    bool hadEvents = false;
    while (SDL_PollEvent(&ev)) {
      hadEvents = true;
      switch (ev.type) {
        case SDL_QUIT:
          // The current pass still steps the engine and may draw; the outer loop ends at its next
          // check.
          loseFocus();
          engine.requestQuit();
          break;
        case SDL_MOUSEBUTTONDOWN:
          if (ev.button.button == SDL_BUTTON_LEFT) engine.input().pushPointerDown(logicalPoint(window, ev.button.x, ev.button.y));
          break;
        case SDL_MOUSEBUTTONUP:
          if (ev.button.button == SDL_BUTTON_LEFT) engine.input().pushPointerUp(logicalPoint(window, ev.button.x, ev.button.y));
          break;
        case SDL_MOUSEMOTION:
          engine.input().pushPointerMove(logicalPoint(window, ev.motion.x, ev.motion.y));
          break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
          // A reset loses the content of render targets while the scene stays the same, so the
          // signature alone would not bring a redraw.
          renderer->forgetLayer();
          mustDraw = true;
          break;
        case SDL_KEYDOWN:
          // Repeats are ignored, so holding Escape counts as one press of the back key.
          if (!ev.key.repeat && (ev.key.keysym.sym == SDLK_ESCAPE || ev.key.keysym.scancode == SDL_SCANCODE_AC_BACK))
            engine.input().pushBackKey();
          break;
        case SDL_WINDOWEVENT:
          switch (ev.window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
              engine.resize(ev.window.data1, ev.window.data2);
              mustDraw = true;
              break;
            case SDL_WINDOWEVENT_EXPOSED:
              mustDraw = true;
              break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
            case SDL_WINDOWEVENT_MINIMIZED:
              loseFocus();
              break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
            case SDL_WINDOWEVENT_RESTORED:
              if (!focused) engine.notifyFocus(true);
              focused = true;
              break;
            default:
              break;
          }
          break;
        default:
          break;
      }
    }
    // Checked after the events and before the step, so the game does not advance once it was told
    // to end.
    if (g_terminate) {
      Log::info("Asked to end: saving and closing");
      loseFocus();
      engine.requestQuit();
      break;
    }
    const Uint64 now = SDL_GetPerformanceCounter();
    // A long stall (a dragged window, a debugger) counts as one short frame.
    const double dt = std::min(0.1, double(now - last) / freq);
    last = now;
    engine.step(dt);
    // Taken after the step, so it describes the state that would be drawn now.
    const std::uint64_t signature = drawSignature(engine.scene(), engine.camera());
    const bool drew = mustDraw || signature != lastSignature;
    if (drew) {
      renderer->draw(engine.scene(), engine.camera());
      renderer->present();
      lastSignature = signature;
      mustDraw = false;
      if (!presented) {
        // Runs before the sound device is opened, so a start-up measurement does not include that
        // time.
        if (options.afterFirstPresent) options.afterFirstPresent();
        // The sound device can take a tenth of a second to open: the first
        // picture does not wait for it (music starts a frame later).
        engine.setAudio(openMixerAudio(engine.assets()));
      }
      presented = true;
    }

    // Pace to the frame rate the game asks for; sleeping keeps the CPU idle.
    // A picture that has not changed for a while is stepped less often, and
    // any input wakes the loop at once.
    if (drew || hadEvents) lastChange = now;
    const bool still = double(now - lastChange) / freq > kStillAfter;
    // At 60 frames a second the target is 16.7 ms; if 5 ms are spent, the loop sleeps for 11. A
    // rate of zero or less is treated as one frame a second.
    const double target = still ? kStillFrame : 1.0 / std::max(1, engine.targetFrameRate);
    const double spent = double(SDL_GetPerformanceCounter() - now) / freq;
    if (spent < target) {
      // Waiting with a null event leaves the event in the queue for the next pass to poll.
      // SDL_Delay cannot be woken by input, which matters little for a single short frame.
      if (still)
        SDL_WaitEventTimeout(nullptr, int((target - spent) * 1000.0));
      else
        SDL_Delay(Uint32((target - spent) * 1000.0));
    }
  }
  renderer.reset();
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  return 0;
}

}  // namespace plat
