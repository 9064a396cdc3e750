// One frame of the gameplay screen while a piece is dragged over the board:
// input dispatch, the drag step with its target query, the per-frame piece
// move, tweens and layout.
#include <benchmark/benchmark.h>

#include <cmath>

#include "board/block_tray_manager.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/random.h"
#include "shell/boot.h"

namespace {

void BM_GameplayFrameDuringDrag(benchmark::State& state) {
  plat::Log::setStderr(false);
  plat::Random::seed(7);
  plat::Engine engine(plat::Engine::Config{});
  varnel::bootGame(engine, {std::string(state.range(0) ? "hexa" : "classic"), 10});
  for (int i = 0; i < 40; ++i) engine.step(1.0 / 60);
  auto* tray = varnel::BlockTrayManager::instance();
  plat::Node* slot = tray->slots().at(0);
  plat::Vec2 start = engine.camera().worldToScreen(slot->worldPosition());
  engine.input().pushPointerDown(start);
  engine.step(1.0 / 60);
  float phase = 0;
  for (auto _ : state) {
    // Sweep over the board so the cell under the piece keeps changing.
    phase += 0.05f;
    float x = 360 + 250 * std::sin(phase), y = 600 + 250 * std::cos(phase * 0.7f);
    engine.input().pushPointerMove({x, y});
    engine.step(1.0 / 60);
  }
  engine.input().pushPointerUp(start);
  engine.step(1.0 / 60);
}
BENCHMARK(BM_GameplayFrameDuringDrag)->Arg(0)->Arg(1)->ArgNames({"hex"})->Unit(benchmark::kMicrosecond);

}  // namespace
