// The end-of-move fit test as the game runs it (the live game state of a
// headless 10x10 game, read as it is) beside the bare rule call on the same
// board and tray, in one run: the game's call should cost no more than
// twice the rule's.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <random>

#include "board/block_tray_manager.h"
#include "engine/engine.h"
#include "engine/headless_runner.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "gameplay/game_play.h"
#include "rules/rules.h"
#include "shell/boot.h"
#include "shell/main_screen.h"

namespace {

using namespace varnel;

struct LiveGame {
  std::unique_ptr<plat::Engine> engine;
  std::unique_ptr<plat::HeadlessRunner> runner;
  GamePlay* gp = nullptr;

  LiveGame() {
    plat::Log::setStderr(false);
    plat::Random::seed(5);
    GamePlay::GamePlayMode = GameMode::classic;
    MainScreen::isboardFill = false;
    engine = std::make_unique<plat::Engine>(plat::Engine::Config{720, 1280, {}});
    engine->prefs().setInt("Classic_playedBefore", 1);
    BootOptions options;
    options.play = "classic";
    options.board = 10;
    bootGame(*engine, options);
    runner = std::make_unique<plat::HeadlessRunner>(*engine);
    for (int i = 0; i < 20; ++i) runner->frame();
    gp = GamePlay::instance();
    if (!gp || !gp->begun()) std::abort();
    // Half the board filled from a fixed seed; the tray as dealt.
    std::mt19937 rng(7);
    gp->arrange([&](GameState& st) {
      for (Cell c : st.board.cells())
        if (rng() & 1u) st.board.setGem(c.row, c.col, 1);
    });
  }
};

LiveGame& live() {
  static LiveGame g;
  return g;
}

void BM_FitTest_BareRule_Square10(benchmark::State& state) {
  const GamePlay& gp = *live().gp;
  const BoardModel board = gp.state().board;
  std::array<const Shape*, 3> tray{};
  for (int s = 0; s < 3; ++s) tray[size_t(s)] = shapeIn(gp.setup(), gp.state(), s);
  for (auto _ : state) {
    TrayFit r = trayFit(board, tray);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_FitTest_BareRule_Square10);

void BM_FitTest_AsTheGameRunsIt_Square10(benchmark::State& state) {
  const GamePlay& gp = *live().gp;
  for (auto _ : state) {
    TrayVerdict v = judgeTray(gp.setup(), gp.state());
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_FitTest_AsTheGameRunsIt_Square10);

}  // namespace
