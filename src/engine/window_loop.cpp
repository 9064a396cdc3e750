#include "engine/window_loop.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <future>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

#include "engine/audio.h"
#include "engine/draw_signature.h"
#include "engine/engine.h"
#include "engine/game_pads.h"
#include "engine/log.h"
#include "engine/png_file.h"
#include "engine/renderer.h"
#include "engine/sdl_libs.h"
#include "engine/services.h"
#include "engine/sprite_cache.h"

namespace plat {

namespace {

std::atomic<bool> g_terminate{false};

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
constexpr double kStillFrame = 0.1;

Vec2 logicalPoint(SDL_Window* window, int x, int y) {
  (void)window;
  return Vec2{float(x), float(y)};
}

void setWindowIcon(SDL_Window* window, const std::filesystem::path& file) {
  if (file.empty()) return;
  SDL_Surface* icon = nullptr;
  std::string why;
  if (file.extension() == ".svg") {
    if (SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb")) {
      icon = IMG_LoadSizedSVG_RW(rw, 256, 256);
      SDL_RWclose(rw);
    }
    if (!icon) why = IMG_GetError();
  } else {
    icon = loadPng(file, why);
  }
  if (!icon) {
    Log::warn("No window icon (" + file.string() + "): " + why);
    return;
  }
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

// The engine built and the first frame made on a worker thread while SDL
// opens the window and its renderer (the graphics driver loads and sets
// itself up: more than half of the start). Once the engine is built, with
// the window's size known ahead (asked for, or as it was last time), the
// pictures the scene shows are read or rasterized from the disk, touching
// nothing of the game; once the window is open (and only then) the worker
// steps the first frame and makes the pictures that step added. Until
// finish() the worker owns the engine.
class FirstFrameAhead {
 public:
  FirstFrameAhead(EngineBuilder build, std::filesystem::path cacheDir, std::optional<std::pair<int, int>> guess)
      : build_(std::move(build)), cacheDir_(std::move(cacheDir)), guess_(guess) {
    thread_ = std::thread([this] { run(); });
  }
  ~FirstFrameAhead() {
    if (thread_.joinable()) {
      open(std::nullopt);
      thread_.join();
    }
  }

  // The window is open at size (output pixels out): step the first frame.
  // Empty: it did not open, the game is not stepped.
  void open(std::optional<std::pair<int, int>> size, std::pair<int, int> out = {}) {
    if (opened_) return;
    opened_ = true;
    // The first frame's time runs from here, as a frame's from the one before.
    start_ = SDL_GetPerformanceCounter();
    size_ = size ? *size : std::pair<int, int>{};
    out_ = out;
    go_.set_value(size.has_value());
  }
  // Waits for the worker; the engine, null when the builder gave none.
  // Rethrows what the worker threw.
  Engine* finish() {
    if (thread_.joinable()) thread_.join();
    if (error_) std::rethrow_exception(error_);
    return engine_;
  }
  // After finish(): the pictures made go to the renderer; the first frame's signature.
  std::uint64_t adopt(SpriteTextureCache& cache) {
    if (guess_ == out_) cache.adopt(std::move(early_));
    cache.adopt(std::move(late_));
    return signature_;
  }
  // When the first frame was stepped: the second frame's time runs from there.
  Uint64 steppedAt() const { return stepped_; }

 private:
  void run() {
    try {
      engine_ = build_();
      if (engine_) {
        engine_->setSystem(std::make_unique<DesktopSystemAccess>());
        if (guess_) {
          engine_->resize(guess_->first, guess_->second);
          early_ =
              SpriteTextureCache::makeAhead(engine_->sprites(), cacheDir_,
                                            Renderer::picturesOf(engine_->scene(), engine_->camera(), guess_->first,
                                                                 guess_->second, engine_->sprites()));
        }
      }
    } catch (...) {
      error_ = std::current_exception();
    }
    if (go_.get_future().get() && engine_ && !error_) step();
  }
  void step() {
    Engine& engine = *engine_;
    try {
      if (size_ != guess_) engine.resize(size_.first, size_.second);
      const Uint64 now = SDL_GetPerformanceCounter();
      engine.step(std::min(0.1, double(now - start_) / double(SDL_GetPerformanceFrequency())));
      stepped_ = now;
      signature_ = drawSignature(engine.scene(), engine.camera());
      late_ = SpriteTextureCache::makeAhead(
          engine.sprites(), cacheDir_,
          Renderer::picturesOf(engine.scene(), engine.camera(), out_.first, out_.second, engine.sprites()),
          guess_ == out_ ? &early_ : nullptr);
    } catch (...) {
      error_ = std::current_exception();
    }
  }

  EngineBuilder build_;
  Engine* engine_ = nullptr;
  std::filesystem::path cacheDir_;
  Uint64 start_ = 0, stepped_ = 0;
  std::optional<std::pair<int, int>> guess_;
  std::pair<int, int> size_{}, out_{};
  bool opened_ = false;
  std::promise<bool> go_;
  std::thread thread_;
  std::exception_ptr error_;
  SpriteTextureCache::Batch early_, late_;
  std::uint64_t signature_ = 0;
};

}  // namespace

std::optional<WindowGeometry> WindowGeometry::parse(const std::string& text) {
  WindowGeometry g;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    const size_t eq = line.find('=');
    if (eq == std::string::npos) return std::nullopt;
    const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    int n = 0;
    try {
      size_t used = 0;
      n = std::stoi(value, &used);
      if (used != value.size()) return std::nullopt;
    } catch (const std::exception&) {
      return std::nullopt;
    }
    if (key == "x")
      g.x = n;
    else if (key == "y")
      g.y = n;
    else if (key == "width")
      g.width = n;
    else if (key == "height")
      g.height = n;
    else if (key == "maximized")
      g.maximized = n != 0;
    else if (key == "fullscreen")
      g.fullscreen = n != 0;
    // Other keys belong to later versions: kept out, not an error.
  }
  if (g.width < 100 || g.height < 100 || g.width > 16384 || g.height > 16384) return std::nullopt;
  return g;
}

std::string WindowGeometry::format() const {
  return "x=" + std::to_string(x) + "\ny=" + std::to_string(y) + "\nwidth=" + std::to_string(width) +
         "\nheight=" + std::to_string(height) + "\nmaximized=" + (maximized ? "1" : "0") +
         "\nfullscreen=" + (fullscreen ? "1" : "0") + "\n";
}

std::optional<WindowGeometry> placeOnDisplays(const WindowGeometry& wanted, const std::vector<DisplayArea>& displays) {
  if (displays.empty()) return std::nullopt;
  auto overlap = [&](const DisplayArea& d) {
    const long w = std::min(wanted.x + wanted.width, d.x + d.width) - std::max(wanted.x, d.x);
    const long h = std::min(wanted.y + wanted.height, d.y + d.height) - std::max(wanted.y, d.y);
    return w > 0 && h > 0 ? w * h : 0L;
  };
  size_t best = 0;
  for (size_t i = 1; i < displays.size(); ++i)
    if (overlap(displays[i]) > overlap(displays[best])) best = i;
  const DisplayArea& d = displays[best];
  WindowGeometry g = wanted;
  g.width = std::min(g.width, d.width);
  g.height = std::min(g.height, d.height);
  // Mostly off every display (one unplugged since): centred on the first.
  if (2 * overlap(d) < long(wanted.width) * wanted.height) {
    const DisplayArea& first = displays.front();
    g.width = std::min(wanted.width, first.width);
    g.height = std::min(wanted.height, first.height);
    g.x = first.x + (first.width - g.width) / 2;
    g.y = first.y + (first.height - g.height) / 2;
    return g;
  }
  g.x = std::clamp(g.x, d.x, d.x + d.width - g.width);
  g.y = std::clamp(g.y, d.y, d.y + d.height - g.height);
  return g;
}

std::pair<int, int> defaultWindowSize(int displayW, int displayH) {
  if (displayW > displayH) {
    float w = displayW * 0.8f, h = w * 9.0f / 16.0f;
    if (h > displayH * 0.8f) {
      h = displayH * 0.8f;
      w = h * 16.0f / 9.0f;
    }
    return {std::max(320, int(w)), std::max(180, int(h))};
  }
  const float maxW = displayW * 0.9f, maxH = displayH * 0.9f;
  float h = maxH, w = h * 9.0f / 16.0f;
  if (w > maxW) {
    w = maxW;
    h = w * 16.0f / 9.0f;
  }
  return {std::max(180, int(w)), std::max(320, int(h))};
}

std::string openDisplay() {
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  auto none = [&](const std::string& why) {
    if ((!x || !*x) && (!wayland || !*wayland))
      return "there is no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set; " + why +
             "). Start the game from a desktop session.";
    return "the display " + std::string(x && *x ? x : wayland) + " cannot be reached (" + why +
           "). Start the game from a desktop session.";
  };
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return none(SDL_GetError());
  // Drivers that show nothing count only when asked for by name.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if ((driver == "offscreen" || driver == "dummy") &&
      !(asked && std::string(asked).find(driver) != std::string::npos)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return none("only SDL's " + driver + " driver started");
  }
  return {};
}

void closeDisplay() { SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS); }

bool showErrorMessage(const Label& title, const Label& text) {
  return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.str().c_str(), text.str().c_str(), nullptr) == 0;
}

int runWindow(Engine& engine, const WindowOptions& options) {
  return runWindow([&engine] { return &engine; }, options);
}

int runWindow(const EngineBuilder& build, const WindowOptions& options) {
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // Video opens while the program still has one thread: its input method
  // reads the keyboard's compose table a character at a time, and the C
  // library locks each read once there is a second thread (a few
  // milliseconds at every start).
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Log::error(std::string("Cannot open a window: ") + SDL_GetError());
    return 1;
  }
  // The font library and its own (shaping, compression) load while SDL opens
  // the window; the renderer waits for them if need be.
  std::thread fontsAhead([] { fontLibrary(); });
  struct Join {
    std::thread& t;
    ~Join() { t.join(); }
  } joinFonts{fontsAhead};
  std::optional<std::pair<int, int>> guess;
  if (options.size)
    guess = options.size;
  else if (options.restore && !options.restore->maximized && !options.restore->fullscreen)
    guess = std::pair{options.restore->width, options.restore->height};
  FirstFrameAhead ahead(build, options.spriteCacheDir, guess);
  installSignalHandlers();
  std::vector<DisplayArea> displays;
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect r;
    if (SDL_GetDisplayUsableBounds(i, &r) != 0 && SDL_GetDisplayBounds(i, &r) != 0) continue;
    displays.push_back({r.x, r.y, r.w, r.h});
  }
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  std::pair<int, int> size{720, 1280};
  std::optional<WindowGeometry> restored;
  if (!options.size && options.restore) restored = placeOnDisplays(*options.restore, displays);
  if (options.size) {
    size = *options.size;
  } else if (restored) {
    x = restored->x;
    y = restored->y;
    size = {restored->width, restored->height};
  } else {
    const DisplayArea first = displays.empty() ? DisplayArea{0, 0, 1280, 720} : displays.front();
    size = defaultWindowSize(first.width, first.height);
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (restored && restored->maximized) flags |= SDL_WINDOW_MAXIMIZED;
  SDL_Window* window = SDL_CreateWindow(options.title.c_str(), x, y, size.first, size.second, flags);
  if (!window) {
    Log::error(std::string("Cannot open a window: ") + SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return 1;
  }
  // The place and size while the window is neither maximized nor fullscreen;
  // the place is the window's own here and its frame's when reported.
  WindowGeometry geometry;
  SDL_GetWindowPosition(window, &geometry.x, &geometry.y);
  geometry.width = size.first;
  geometry.height = size.second;
  geometry.maximized = restored && restored->maximized;
  // A window manager puts the frame where the window was asked to be, and
  // the window inside it: the frame's corner is the place to come back to.
  // Its borders as last seen while windowed (a fullscreen window has none).
  int borderTop = 0, borderLeft = 0;
  auto noteBorders = [&] {
    if (SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED)) return;
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0) {
      borderTop = top;
      borderLeft = left;
    }
  };
  auto report = [&] {
    noteBorders();
    WindowGeometry framed = geometry;
    framed.x -= borderLeft;
    framed.y -= borderTop;
    if (options.onGeometry) options.onGeometry(framed);
  };
  auto setFullscreen = [&](bool on) {
    if (SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
      Log::warn(std::string("Cannot switch fullscreen: ") + SDL_GetError());
      return;
    }
    geometry.fullscreen = on;
    Log::info(on ? "Fullscreen" : "Windowed");
    report();
  };
  if (restored && restored->fullscreen) setFullscreen(true);
  SDL_SetWindowMinimumSize(window, 320, 320);
  {
    int w = 0, h = 0, outW = 0, outH = 0;
    SDL_GetWindowSize(window, &w, &h);
    SDL_GetWindowSizeInPixels(window, &outW, &outH);
    ahead.open(std::pair{w, h}, {outW, outH});
    Log::info("Window " + std::to_string(w) + "x" + std::to_string(h) + (restored ? ", as it was last time" : ""));
  }
  SDL_Renderer* opened = Renderer::openFor(window);
  Engine* built = ahead.finish();
  if (!built || !opened) {
    if (opened) SDL_DestroyRenderer(opened);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return 1;
  }
  Engine& engine = *built;
  Renderer::Options ro;
  ro.fontsDir = engine.assets().path("fonts");
  ro.spriteCacheDir = options.spriteCacheDir;
  auto renderer = Renderer::forWindow(window, opened, engine.sprites(), ro);
  const std::uint64_t firstSignature = ahead.adopt(renderer->spriteCache());
  bool steppedAhead = true;
  const double freq = double(SDL_GetPerformanceFrequency());
  Uint64 last = ahead.steppedAt();

  // Pads are optional: without the subsystem the keys and the mouse still play.
  // Plugged in or out while playing, they are opened as they come and closed
  // as they go. The subsystem starts after the first picture (see below);
  // pads already plugged in then arrive as device events like any later.
  auto pads = std::make_unique<GamePads>();
  bool focused = true;
  // Frames whose picture would not change are not drawn again.
  std::uint64_t lastSignature = 0;
  bool mustDraw = true;
  bool presented = false;
  auto loseFocus = [&] {
    if (focused) engine.notifyFocus(false);
    focused = false;
  };
  Uint64 lastChange = SDL_GetPerformanceCounter();  // the last drawn change or input
  // The first frame is drawn even when its step asked to quit, as any frame is.
  while (steppedAhead || !engine.quitRequested()) {
    SDL_Event ev;
    bool hadEvents = false;
    bool resized = false;
    while (SDL_PollEvent(&ev)) {
      hadEvents = true;
      if (pads->handle(ev, engine.input())) continue;
      switch (ev.type) {
        case SDL_QUIT:
          loseFocus();
          engine.requestQuit();
          break;
        case SDL_MOUSEBUTTONDOWN:
          if (ev.button.button == SDL_BUTTON_LEFT)
            engine.input().pushPointerDown(logicalPoint(window, ev.button.x, ev.button.y));
          break;
        case SDL_MOUSEBUTTONUP:
          if (ev.button.button == SDL_BUTTON_LEFT)
            engine.input().pushPointerUp(logicalPoint(window, ev.button.x, ev.button.y));
          break;
        case SDL_MOUSEMOTION: engine.input().pushPointerMove(logicalPoint(window, ev.motion.x, ev.motion.y)); break;
        case SDL_DROPFILE:
          if (ev.drop.file) {
            engine.input().pushDroppedFile(ev.drop.file);
            SDL_free(ev.drop.file);
          }
          break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
          renderer->forgetLayer();
          mustDraw = true;
          break;
        case SDL_KEYDOWN:
          // A held arrow walks on; every other key counts once.
          if (ev.key.repeat) {
            const int sc = ev.key.keysym.scancode;
            if (sc == SDL_SCANCODE_LEFT || sc == SDL_SCANCODE_RIGHT || sc == SDL_SCANCODE_UP || sc == SDL_SCANCODE_DOWN)
              engine.input().pushKey(sc);
            break;
          }
          if (ev.key.keysym.sym == SDLK_ESCAPE)
            engine.input().pushKey(SDL_SCANCODE_ESCAPE);
          else
            engine.input().pushKey(ev.key.keysym.scancode);
          if (ev.key.keysym.sym == SDLK_F11 ||
              ((ev.key.keysym.sym == SDLK_RETURN || ev.key.keysym.sym == SDLK_KP_ENTER) &&
               (ev.key.keysym.mod & KMOD_ALT)))
            setFullscreen(!geometry.fullscreen);
          break;
        case SDL_WINDOWEVENT:
          switch (ev.window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
              // The same size again (as the window's first event may say) changes nothing.
              if (ev.window.data1 != engine.screen().width() || ev.window.data2 != engine.screen().height())
                resized = true;
              engine.resize(ev.window.data1, ev.window.data2);
              if (!(SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED))) {
                geometry.width = ev.window.data1;
                geometry.height = ev.window.data2;
              }
              mustDraw = true;
              break;
            case SDL_WINDOWEVENT_MOVED:
              if (!(SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED))) {
                geometry.x = ev.window.data1;
                geometry.y = ev.window.data2;
                noteBorders();
              }
              break;
            case SDL_WINDOWEVENT_MAXIMIZED: geometry.maximized = true; break;
            case SDL_WINDOWEVENT_EXPOSED: mustDraw = true; break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
            case SDL_WINDOWEVENT_MINIMIZED: loseFocus(); break;
            case SDL_WINDOWEVENT_RESTORED:
              if (!geometry.fullscreen) geometry.maximized = false;
              [[fallthrough]];
            case SDL_WINDOWEVENT_FOCUS_GAINED:
              if (!focused) engine.notifyFocus(true);
              focused = true;
              break;
            default: break;
          }
          break;
        default: break;
      }
    }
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
    // The first frame was stepped ahead, unless the window has changed since.
    std::uint64_t signature = firstSignature;
    if (!steppedAhead || resized) {
      engine.step(dt);
      signature = drawSignature(engine.scene(), engine.camera());
    }
    steppedAhead = false;
    const bool drew = mustDraw || signature != lastSignature;
    if (drew) {
      renderer->draw(engine.scene(), engine.camera());
      renderer->present();
      lastSignature = signature;
      mustDraw = false;
      if (!presented) {
        if (options.afterFirstPresent) options.afterFirstPresent();
        // What the first picture does not need waits for it: the sound
        // device can take a tenth of a second to open (music starts a frame
        // later), the icon is a picture rasterized at every start, and the
        // controller subsystem scans the input devices. A run that ends
        // with its first frame needs none of them.
        if (!engine.quitRequested()) {
          engine.setAudio(openMixerAudio(engine.assets()));
          setWindowIcon(window, options.iconFile);
          pads->open();
        }
      }
      presented = true;
    }

    // Pace to the frame rate the game asks for; sleeping keeps the CPU idle.
    // A picture that has not changed for a while is stepped less often, and
    // any input wakes the loop at once.
    if (drew || hadEvents) lastChange = now;
    const bool still = double(now - lastChange) / freq > kStillAfter;
    const double target = still ? kStillFrame : 1.0 / std::max(1, engine.targetFrameRate);
    const double spent = double(SDL_GetPerformanceCounter() - now) / freq;
    if (spent < target) {
      if (still)
        SDL_WaitEventTimeout(nullptr, int((target - spent) * 1000.0));
      else
        SDL_Delay(Uint32((target - spent) * 1000.0));
    }
  }
  report();
  renderer.reset();
  SDL_DestroyWindow(window);
  pads.reset();
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  return 0;
}

}  // namespace plat
