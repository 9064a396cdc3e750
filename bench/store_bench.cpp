// Storing the game after a move, as the game does it (the document of the
// state and of its undo point, the record, one transaction of the
// preference file), for a game of 1,000 moves, beside the same store of the
// document alone (what was stored before the record) and of a game of 10
// moves, in the same run.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "engine/engine.h"
#include "engine/headless_runner.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "gameplay/game_play.h"
#include "persistence/game_data_manager.h"
#include "persistence/resume.h"
#include "shell/boot.h"
#include "shell/main_screen.h"
#include "support/seeded_play.h"

namespace {

using namespace varnel;
namespace fs = std::filesystem;

// A classic game of `moves` moves that goes on: seeded play while it lasts,
// then drops each taken back (a real game that long is rarer than its record).
Game longGame(int moves) {
  Game g = testing_support::seededPlay(GameMode::classic, BoardKind::square10, 3, std::min(moves, 40));
  std::mt19937_64 pick(5);
  while (int(g.record.moves.size()) < moves) {
    const std::optional<Move> m = testing_support::pickMove(g, pick);
    if (!m) break;
    const Game before = g;
    if (!playMove(g, *m).events.accepted) continue;
    if (g.state.over) {
      g = before;
      continue;
    }
    if (int(g.record.moves.size()) < moves && g.state.canUndo()) playMove(g, Move::undoLast(300));
  }
  return g;
}

// A classic 10x10 game screen with its preference file on the disk, showing
// a game of `moves` moves.
struct StoredRun {
  fs::path dir;
  std::unique_ptr<plat::Engine> engine;
  std::unique_ptr<plat::HeadlessRunner> runner;

  explicit StoredRun(int moves) {
    plat::Log::setStderr(false);
    dir = fs::temp_directory_path() / ("varnel-store-bench-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    plat::Random::seed(3);
    GamePlay::GamePlayMode = GameMode::classic;
    MainScreen::isboardFill = false;
    engine = std::make_unique<plat::Engine>(plat::Engine::Config{720, 1280, dir / "prefs.sqlite"});
    engine->prefs().setInt("Classic_playedBefore", 1);
    bootGame(*engine, {std::string("classic"), 10});
    runner = std::make_unique<plat::HeadlessRunner>(*engine);
    for (int i = 0; i < 10; ++i) runner->frame();
    GamePlay::instance()->beginGame(longGame(moves));
    // Syncs to the disk are joined over frames, as in play.
    engine->prefs().holdSyncs(true);
  }
  ~StoredRun() {
    runner.reset();
    engine.reset();
    fs::remove_all(dir);
  }
};

void BM_StoreAfterMove(benchmark::State& state) {
  StoredRun run(int(state.range(0)));
  GamePlay& gp = *GamePlay::instance();
  GameDataManager& data = *GameDataManager::instance();
  for (auto _ : state) {
    data.writeState(gp.game());
    if (!data.SaveAfterMove(true)) state.SkipWithError("nothing stored");
  }
  state.counters["record_bytes"] = double(run.engine->prefs().getString(storedRecordKey(GameMode::classic)).size());
}
BENCHMARK(BM_StoreAfterMove)->Arg(1000)->Arg(10)->ArgName("moves")->Unit(benchmark::kMicrosecond);

// Reference: the document alone, written and stored in one transaction.
void BM_StoreAfterMove_DocumentOnly(benchmark::State& state) {
  StoredRun run(1000);
  GamePlay& gp = *GamePlay::instance();
  GameDataManager& data = *GameDataManager::instance();
  plat::PrefStore& prefs = run.engine->prefs();
  for (auto _ : state) {
    data.writeState(gp.game());
    prefs.setString(storedGameKey(GameMode::classic), data.GameDoc.toText());
    prefs.setString(kLastMoveKey, data.lastMoveData);
    prefs.save();
  }
}
BENCHMARK(BM_StoreAfterMove_DocumentOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
