// The window: start to the first drawn frame beside an SDL program that only
// opens, clears and presents, and the CPU a still screen takes beside the
// same bare program idling at the frame rate. Needs a display (Xvfb will do).
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/driver.h"
#include "app/game_commands.h"
#include "engine/engine.h"
#include "engine/headless_runner.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/window_loop.h"
#include "gameplay/game_play.h"
#include "rules/game_mode.h"
#include "shell/boot.h"
#include "shell/main_screen.h"

namespace {

using Clock = std::chrono::steady_clock;

double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + 1e-6 * double(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

bool haveDisplay(benchmark::State& state) {
  if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) return true;
  state.SkipWithError("no display; run under xvfb-run");
  return false;
}

struct TempDir {
  std::filesystem::path path;
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "varnel-bench-XXXXXX").string();
    if (mkdtemp(pattern.data())) path = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
};

// The bare program: opens a window like the game's, clears, presents; then,
// for idleSeconds, polls and presents at 60 frames a second.
double bareSdl(double idleSeconds, double* cpuShare) {
  const auto t0 = Clock::now();
  SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 720, 1280,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_Renderer* r = SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED);
  if (!r) r = SDL_CreateRenderer(w, -1, 0);
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  SDL_RenderClear(r);
  SDL_RenderPresent(r);
  const double first = std::chrono::duration<double>(Clock::now() - t0).count();
  if (idleSeconds > 0) {
    const double cpu0 = cpuSeconds();
    const auto i0 = Clock::now();
    while (std::chrono::duration<double>(Clock::now() - i0).count() < idleSeconds) {
      SDL_Event ev;
      while (SDL_PollEvent(&ev)) {
      }
      SDL_Delay(16);
    }
    *cpuShare = (cpuSeconds() - cpu0) / std::chrono::duration<double>(Clock::now() - i0).count();
  }
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(w);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  return first;
}

// Ends the window run at a game time, and measures the CPU from a game time on.
struct Stopwatch : plat::Component {
  double from = 0, until = 0;
  double cpu0 = 0, wall0 = 0, share = 0;
  bool measuring = false;
  void update() override {
    const double now = scene().time();
    if (!measuring && now >= from) {
      measuring = true;
      cpu0 = cpuSeconds();
      wall0 = std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
    }
    if (now >= until) {
      const double wall = std::chrono::duration<double>(Clock::now().time_since_epoch()).count() - wall0;
      share = wall > 0 ? (cpuSeconds() - cpu0) / wall : 0;
      scene().engine()->requestQuit();
    }
  }
};

struct GameRun {
  double firstFrame = 0;  // seconds from the engine's construction to the first present
  double idleShare = 0;
};

// One window run of the game: the main screen, or a classic game.
GameRun runGame(const std::filesystem::path& dataDir, bool game, double idleFrom, double idleUntil) {
  plat::Log::setStderr(false);
  plat::Random::seed(3);
  varnel::GamePlay::GamePlayMode = varnel::GameMode::classic;
  varnel::MainScreen::isboardFill = false;
  GameRun out;
  const auto t0 = Clock::now();
  plat::Engine::Config config;
  config.prefsFile = dataDir / "prefs.sqlite";
  plat::Engine engine(config);
  engine.prefs().setInt("Classic_playedBefore", 1);
  varnel::bootGame(engine, game ? varnel::BootOptions{std::string("classic"), 8} : varnel::BootOptions{});
  auto* watch = engine.scene().createNode("Stopwatch")->addComponent<Stopwatch>();
  watch->from = engine.scene().time() + idleFrom;
  watch->until = engine.scene().time() + idleUntil;
  plat::WindowOptions wo;
  wo.size = std::pair{720, 1280};
  wo.spriteCacheDir = dataDir / "sprite-cache";
  wo.afterFirstPresent = [&] {
    out.firstFrame = std::chrono::duration<double>(Clock::now() - t0).count();
    if (idleUntil <= 0) engine.requestQuit();
  };
  plat::runWindow(engine, wo);
  out.idleShare = watch->share;
  return out;
}

// range(0): 1 with the rasters already on the disk (every start after the
// first), 0 with an empty cache (the first start).
void BM_FirstFrame(benchmark::State& state) {
  if (!haveDisplay(state)) return;
  TempDir dir;
  const bool warm = state.range(0) != 0;
  if (warm) runGame(dir.path, false, 0, 0);
  double game = 0, bare = 0;
  for (auto _ : state) {
    if (!warm) std::filesystem::remove_all(dir.path / "sprite-cache");
    game += runGame(dir.path, false, 0, 0).firstFrame;
    bare += bareSdl(0, nullptr);
  }
  const double n = double(state.iterations());
  state.counters["game_ms"] = 1000 * game / n;
  state.counters["sdl_alone_ms"] = 1000 * bare / n;
  state.counters["ratio"] = game / bare;
}
BENCHMARK(BM_FirstFrame)->Arg(1)->Arg(0)->ArgNames({"warm"})->Iterations(5)->Unit(benchmark::kMillisecond);

// range(0): 0 the main screen, 1 a classic game; 4 s of a still screen
// after 2 s to settle.
void BM_IdleCpu(benchmark::State& state) {
  if (!haveDisplay(state)) return;
  TempDir dir;
  runGame(dir.path, false, 0, 0);  // rasters on the disk
  double game = 0, bare = 0;
  for (auto _ : state) {
    game += runGame(dir.path, state.range(0) != 0, 2, 6).idleShare;
    double share = 0;
    bareSdl(4, &share);
    bare += share;
  }
  const double n = double(state.iterations());
  state.counters["game_pct"] = 100 * game / n;
  state.counters["sdl_alone_pct"] = 100 * bare / n;
}
BENCHMARK(BM_IdleCpu)->Arg(0)->Arg(1)->ArgNames({"game"})->Iterations(2)->Unit(benchmark::kMillisecond);

// One frame of a drag over the board drawn with SDL's software renderer in a
// real window (the frame stepped, drawn into the window's surface and shown),
// beside a bare program's frame in a window of the same size: one
// full-screen picture copied whole and shown. Rounds of 60 frames each,
// alternated; the medians of the rounds and their spread.
double medianOf(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void BM_DragFrame_SoftwareWindow(benchmark::State& state) {
  if (!haveDisplay(state)) return;
  TempDir dir;
  plat::Log::setStderr(false);
  plat::Random::seed(7);
  varnel::GamePlay::GamePlayMode = varnel::GameMode::classic;
  varnel::MainScreen::isboardFill = false;
  plat::Engine::Config config;
  config.prefsFile = dir.path / "prefs.sqlite";
  config.width = 720;
  config.height = 1280;
  plat::Engine engine(config);
  engine.prefs().setInt("Classic_playedBefore", 1);
  varnel::bootGame(engine, varnel::BootOptions{std::string("classic"), 8});
  plat::HeadlessRunner runner(engine);
  varnel::Driver driver(engine, varnel::Driver::Hooks{[&] { runner.frame(); }, nullptr});
  varnel::addGameCommands(driver);
  driver.execute("wait 2");
  driver.execute("drag 0 4 4");

  SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  SDL_Window* gameWindow = SDL_CreateWindow("drag", 0, 0, 720, 1280, 0);
  SDL_Window* bareWindow = SDL_CreateWindow("bare", 0, 0, 720, 1280, 0);
  SDL_Renderer* soft = gameWindow ? SDL_CreateRenderer(gameWindow, -1, SDL_RENDERER_SOFTWARE) : nullptr;
  SDL_Renderer* bare = bareWindow ? SDL_CreateRenderer(bareWindow, -1, SDL_RENDERER_SOFTWARE) : nullptr;
  if (!soft || !bare) {
    state.SkipWithError("no software renderer for a window");
    return;
  }
  plat::Renderer::Options options;
  options.fontsDir = engine.assets().path("fonts");
  auto renderer = plat::Renderer::forWindow(gameWindow, soft, engine.sprites(), options);
  // The bare program's picture: the game's own background, rasterized once.
  SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, 720, 1280, 32, SDL_PIXELFORMAT_ARGB8888);
  for (int y = 0; y < 1280; ++y)
    for (int x = 0; x < 720; ++x)
      static_cast<Uint32*>(picture->pixels)[y * picture->pitch / 4 + x] =
          0xff000000u | Uint32(x * 255 / 720) << 16 | Uint32(y * 255 / 1280) << 8 | 0x60u;
  SDL_Texture* texture = SDL_CreateTextureFromSurface(bare, picture);
  SDL_FreeSurface(picture);

  auto pump = [] {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
    }
  };
  float phase = 0;
  double redrawn = 0;
  long frames = 0;
  auto gameFrame = [&] {
    phase += 0.05f;
    engine.input().pushPointerMove({360 + 200 * std::sin(phase), 640 + 200 * std::cos(phase)});
    engine.step(plat::HeadlessRunner::kFrameTime);
    renderer->draw(engine.scene(), engine.camera());
    renderer->present();
    redrawn += double(renderer->redrawnPixels());
    ++frames;
  };
  auto bareFrame = [&] {
    SDL_RenderCopy(bare, texture, nullptr, nullptr);
    SDL_RenderPresent(bare);
  };
  // The layer and the kept picture settle first, as in play.
  for (int i = 0; i < 60; ++i) {
    pump();
    gameFrame();
    bareFrame();
  }
  redrawn = 0;
  frames = 0;
  constexpr int kRounds = 7, kFrames = 60;
  std::vector<double> gameMs, bareMs;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      std::vector<double> g, b;
      for (int i = 0; i < kFrames; ++i) {
        pump();
        auto t0 = Clock::now();
        gameFrame();
        auto t1 = Clock::now();
        bareFrame();
        auto t2 = Clock::now();
        g.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        b.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
      }
      gameMs.push_back(medianOf(g));
      bareMs.push_back(medianOf(b));
    }
  }
  renderer.reset();
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(bare);
  SDL_DestroyWindow(gameWindow);
  SDL_DestroyWindow(bareWindow);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  std::sort(gameMs.begin(), gameMs.end());
  std::sort(bareMs.begin(), bareMs.end());
  state.counters["drag_frame_ms"] = medianOf(gameMs);
  state.counters["drag_frame_ms_lo"] = gameMs.front();
  state.counters["drag_frame_ms_hi"] = gameMs.back();
  state.counters["picture_frame_ms"] = medianOf(bareMs);
  state.counters["picture_frame_ms_lo"] = bareMs.front();
  state.counters["picture_frame_ms_hi"] = bareMs.back();
  state.counters["redrawn"] = frames ? redrawn / double(frames) / (720.0 * 1280.0) : 0;
}
BENCHMARK(BM_DragFrame_SoftwareWindow)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
