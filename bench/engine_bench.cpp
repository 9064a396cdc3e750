// Engine cost per frame of a still game screen and whole bot games played
// through the automation driver, each beside a reference measured in the
// same run: the frame of an engine with an empty scene, and the same kind of
// game played with the bare rule calls.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/driver.h"
#include "app/game_commands.h"
#include "engine/canvas.h"
#include "engine/draw_signature.h"
#include "engine/engine.h"
#include "engine/headless_runner.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/renderer.h"
#include "engine/ui_image.h"
#include "gameplay/game_play.h"
#include "rules/board_model.h"
#include "rules/game_mode.h"
#include "rules/rules.h"
#include "rules/shape.h"
#include "shell/boot.h"
#include "shell/main_screen.h"

namespace {

using json = nlohmann::json;
using namespace varnel;

int nodesBelow(const plat::Node* n) {
  int count = 0;
  for (const plat::Node* c : n->children()) count += 1 + nodesBelow(c);
  return count;
}

// A fresh run of the game in memory, opened on a classic game of the board.
struct Run {
  std::unique_ptr<plat::Engine> engine;
  std::unique_ptr<plat::HeadlessRunner> runner;
  std::unique_ptr<Driver> driver;

  Run(std::uint64_t seed, int board, plat::Engine::Config config = {}) {
    plat::Log::setStderr(false);
    plat::Random::seed(seed);
    GamePlay::GamePlayMode = GameMode::classic;
    MainScreen::isboardFill = false;
    engine = std::make_unique<plat::Engine>(config);
    engine->prefs().setInt("Classic_playedBefore", 1);
    engine->prefs().setInt("Hex_playedBefore", 1);
    bootGame(*engine, {std::string("classic"), board});
    runner = std::make_unique<plat::HeadlessRunner>(*engine);
    driver = std::make_unique<Driver>(*engine, Driver::Hooks{[this] { runner->frame(); }, nullptr});
    addGameCommands(*driver);
    driver->execute("frames 10");
  }
  json dump() { return json::parse(driver->execute("dump").text); }
};

void BM_EngineFrame_EmptyScene(benchmark::State& state) {
  plat::Log::setStderr(false);
  plat::Engine engine(plat::Engine::Config{});
  for (auto _ : state) engine.step(plat::HeadlessRunner::kFrameTime);
}
BENCHMARK(BM_EngineFrame_EmptyScene)->Unit(benchmark::kMicrosecond);

// A classic game screen where nothing moves: the tray dealt, no touch.
void BM_EngineFrame_StillGameScreen(benchmark::State& state) {
  Run run(7, int(state.range(0)));
  run.driver->execute("wait 2");
  for (auto _ : state) run.engine->step(plat::HeadlessRunner::kFrameTime);
  state.counters["nodes"] = nodesBelow(run.engine->scene().root());
}
BENCHMARK(BM_EngineFrame_StillGameScreen)->Arg(8)->Arg(10)->ArgNames({"board"})->Unit(benchmark::kMicrosecond);

// What the window loop pays on a still frame besides the step: the picture's
// signature, which decides that nothing needs drawing.
void BM_DrawSignature_StillGameScreen(benchmark::State& state) {
  Run run(7, 8);
  run.driver->execute("wait 2");
  for (auto _ : state) benchmark::DoNotOptimize(plat::drawSignature(run.engine->scene(), run.engine->camera()));
}
BENCHMARK(BM_DrawSignature_StillGameScreen)->Unit(benchmark::kMicrosecond);

// Drawing one frame of a drag on the game screen in software (an SDL
// software renderer on a surface): drawing again only what changed over the
// renderer's layer (draw:2), with the layer alone (draw:1) and repainting
// everything (draw:0), beside one full-screen picture drawn whole the same
// way: the least a frame that repaints everything costs.
void BM_DrawDragFrame_Software(benchmark::State& state) {
  Run run(7, 8);
  run.driver->execute("wait 2");
  run.driver->execute("drag 0 4 4");
  plat::Renderer::Options options;
  options.fontsDir = run.engine->assets().path("fonts");
  options.layerCache = state.range(0) >= 1;
  options.partialRedraw = state.range(0) >= 2;
  auto renderer = plat::Renderer::offscreen(720, 1280, run.engine->sprites(), options);
  renderer->draw(run.engine->scene(), run.engine->camera());
  float phase = 0;
  double redrawn = 0;
  for (auto _ : state) {
    phase += 0.05f;
    run.engine->input().pushPointerMove({360 + 200 * std::sin(phase), 640 + 200 * std::cos(phase)});
    run.engine->step(plat::HeadlessRunner::kFrameTime);
    renderer->draw(run.engine->scene(), run.engine->camera());
    renderer->present();
    redrawn += double(renderer->redrawnPixels());
  }
  state.counters["images"] = renderer->stats().images;
  // Share of the picture drawn again, on average.
  state.counters["redrawn"] = redrawn / double(state.iterations()) / (720.0 * 1280.0);
  state.counters["in_layer"] = double(renderer->layerDrawings());
}
BENCHMARK(BM_DrawDragFrame_Software)->Arg(2)->Arg(1)->Arg(0)->ArgNames({"draw"})->Unit(benchmark::kMillisecond);

void BM_DrawFullScreenPicture_Software(benchmark::State& state) {
  plat::Log::setStderr(false);
  plat::Engine engine(plat::Engine::Config{});
  plat::Node* root = engine.scene().createNode("Canvas");
  root->addComponent<plat::Canvas>()->layout(engine.camera());
  plat::Node* n = engine.scene().createNode("background", root);
  n->rect().sizeDelta = {720, 1280};
  n->addComponent<plat::Image>()->sprite = "background_dark";
  plat::Renderer::Options whole;
  whole.layerCache = false;
  whole.partialRedraw = false;
  auto renderer = plat::Renderer::offscreen(720, 1280, engine.sprites(), whole);
  renderer->draw(engine.scene(), engine.camera());
  for (auto _ : state) {
    renderer->draw(engine.scene(), engine.camera());
    renderer->present();
  }
}
BENCHMARK(BM_DrawFullScreenPicture_Software)->Unit(benchmark::kMillisecond);

bool fitsAt(const std::vector<std::string>& g, const json& cells, int r, int c) {
  for (const auto& off : cells) {
    const int rr = r + off[0].get<int>(), cc = c + off[1].get<int>();
    if (rr < 0 || rr >= int(g.size()) || cc < 0 || cc >= int(g[rr].size()) || g[rr][cc] != '.') return false;
  }
  return true;
}

// Plays a game through the driver: the first piece at the first cell where
// it fits, until the game over screen opens (or maxMoves). Returns the moves.
int playBot(Run& run, int maxMoves = 600) {
  int moves = 0, idle = 0;
  json state = run.dump();
  while (!state["over"].get<bool>() && moves < maxMoves && idle < 20) {
    const auto grid = state["grid"].get<std::vector<std::string>>();
    int slot = -1, row = -1, col = -1;
    for (int s = 0; s < 3 && slot < 0; ++s) {
      const json& p = state["tray"][s];
      if (p.is_null() || !p["drag"].get<bool>()) continue;
      for (int r = 0; r < int(grid.size()) && slot < 0; ++r)
        for (int c = 0; c < int(grid[r].size()) && slot < 0; ++c)
          if (fitsAt(grid, p["cells"], r, c)) slot = s, row = r, col = c;
    }
    if (slot < 0) {
      ++idle;
      run.driver->execute("frames 30");
    } else {
      run.driver->execute("place " + std::to_string(slot) + " " + std::to_string(row) + " " + std::to_string(col));
      run.driver->execute("frames 20");
      ++moves;
    }
    state = run.dump();
  }
  return moves;
}

int playBotGame(std::uint64_t seed) {
  Run run(seed, 8);
  return playBot(run);
}

void BM_BotGames_Classic8(benchmark::State& state) {
  std::uint64_t seed = 1;
  int moves = 0;
  for (auto _ : state) moves += playBotGame(seed++);
  state.counters["moves_per_game"] = benchmark::Counter(double(moves) / double(state.iterations()));
  // Games a second; a minute holds sixty times as many.
  state.counters["games"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BotGames_Classic8)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

// The same games through the real program and its driver, a process a
// game, as a script or a soak plays them: `varnel --headless --script -` on a
// data folder on the disk (the real preference store, synced at every
// move), the bot's commands over a pipe, one line each way. The game's CPU is
// the child's own (user and system, the start and the store included, the
// bot's side not), beside the same games played in this process; rounds
// alternated.
struct Child {
  pid_t pid = -1;
  FILE* in = nullptr;   // the program's standard input
  FILE* out = nullptr;  // its standard output
  std::string ask(const std::string& line) {
    std::fputs((line + "\n").c_str(), in);
    std::fflush(in);
    std::string answer;
    for (int c; (c = std::fgetc(out)) != EOF && c != '\n';) answer += char(c);
    return answer;
  }
};

extern "C" char** environ;

Child startProgram(const std::vector<std::string>& args) {
  int toChild[2], fromChild[2];
  Child ch;
  if (pipe(toChild) != 0 || pipe(fromChild) != 0) return ch;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) posix_spawn_file_actions_addclose(&actions, fd);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  if (posix_spawn(&ch.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) ch.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  close(toChild[0]);
  close(fromChild[1]);
  ch.in = fdopen(toChild[1], "w");
  ch.out = fdopen(fromChild[0], "r");
  return ch;
}

// Quits the program; its CPU seconds, negative when it did not end cleanly.
double endProgram(Child& ch) {
  ch.ask("quit");
  std::fclose(ch.in);
  std::fclose(ch.out);
  int status = 0;
  rusage used{};
  wait4(ch.pid, &status, 0, &used);
  const double cpu = double(used.ru_utime.tv_sec + used.ru_stime.tv_sec) +
                     1e-6 * double(used.ru_utime.tv_usec + used.ru_stime.tv_usec);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? cpu : -1;
}

// playBot's policy over the pipe; the moves.
int playBotThrough(Child& ch, int maxMoves = 600) {
  int moves = 0, idle = 0;
  json state = json::parse(ch.ask("dump"));
  while (!state["over"].get<bool>() && moves < maxMoves && idle < 20) {
    const auto grid = state["grid"].get<std::vector<std::string>>();
    int slot = -1, row = -1, col = -1;
    for (int s = 0; s < 3 && slot < 0; ++s) {
      const json& p = state["tray"][s];
      if (p.is_null() || !p["drag"].get<bool>()) continue;
      for (int r = 0; r < int(grid.size()) && slot < 0; ++r)
        for (int c = 0; c < int(grid[r].size()) && slot < 0; ++c)
          if (fitsAt(grid, p["cells"], r, c)) slot = s, row = r, col = c;
    }
    if (slot < 0) {
      ++idle;
      ch.ask("frames 30");
    } else {
      ch.ask("place " + std::to_string(slot) + " " + std::to_string(row) + " " + std::to_string(col));
      ch.ask("frames 20");
      ++moves;
    }
    state = json::parse(ch.ask("dump"));
  }
  return moves;
}

double processCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + 1e-6 * double(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

void BM_BotGames_Classic8_ThroughTheProgram(benchmark::State& state) {
  std::string pattern = (std::filesystem::temp_directory_path() / "varnel-bot-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::filesystem::path dir = pattern;
  const std::string data = (dir / "data").string();
  // The guided first game is behind this store already.
  {
    Child setup = startProgram({VARNEL_BINARY, "--headless", "--script", "-", "--data-dir", data});
    setup.ask("prefs set Classic_playedBefore 1");
    setup.ask("prefs save");
    endProgram(setup);
  }
  constexpr int kRounds = 7, kGames = 8;
  std::vector<double> programMs, inProcessMs;
  long moves = 0, games = 0;
  std::uint64_t seed = 1;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      double cpu = 0;
      for (int g = 0; g < kGames; ++g) {
        Child ch = startProgram({VARNEL_BINARY, "--headless", "--script", "-", "--data-dir", data, "--seed",
                                 std::to_string(seed + std::uint64_t(g)), "--play", "classic", "--board", "8"});
        moves += playBotThrough(ch);
        ++games;
        const double used = endProgram(ch);
        if (used < 0) {
          state.SkipWithError("the program did not end cleanly");
          std::filesystem::remove_all(dir);
          return;
        }
        cpu += used;
      }
      programMs.push_back(1000 * cpu / kGames);
      const double c0 = processCpuSeconds();
      for (int g = 0; g < kGames; ++g) playBotGame(seed + std::uint64_t(g));
      inProcessMs.push_back(1000 * (processCpuSeconds() - c0) / kGames);
      seed += kGames;
    }
  }
  std::filesystem::remove_all(dir);
  std::sort(programMs.begin(), programMs.end());
  std::sort(inProcessMs.begin(), inProcessMs.end());
  auto median = [](const std::vector<double>& v) { return v[v.size() / 2]; };
  state.counters["game_cpu_ms"] = median(programMs);
  state.counters["game_cpu_ms_lo"] = programMs.front();
  state.counters["game_cpu_ms_hi"] = programMs.back();
  state.counters["games_per_cpu_minute"] = 60000.0 / median(programMs);
  state.counters["in_process_cpu_ms"] = median(inProcessMs);
  state.counters["in_process_cpu_ms_lo"] = inProcessMs.front();
  state.counters["in_process_cpu_ms_hi"] = inProcessMs.back();
  state.counters["moves_per_game"] = double(moves) / double(std::max(games, 1L));
}
BENCHMARK(BM_BotGames_Classic8_ThroughTheProgram)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same kind of game with the bare rule calls: a random piece of the
// catalogue at the first place it fits, lines cleared, until none fits.
void BM_BotGames_Classic8_RuleCallsOnly(benchmark::State& state) {
  std::string error;
  const auto shapes = loadCatalogue(std::filesystem::path(VARNEL_SOURCE_ASSETS) / "pieces" / "square.xml", &error);
  if (!shapes || shapes->empty()) {
    state.SkipWithError("no catalogue");
    return;
  }
  std::mt19937 rng(1);
  int moves = 0;
  for (auto _ : state) {
    BoardModel board = BoardModel::square(8);
    const LineSet lines = LineSet::forBoard(board);
    for (;;) {
      const Shape& piece = (*shapes)[rng() % shapes->size()];
      bool placed = false;
      for (Cell c : board.cells()) {
        if (!canPlace(board, piece, c.row, c.col)) continue;
        placeShape(board, piece, c.row, c.col, 1);
        for (const Line& line : findLines(board, lines))
          for (Cell x : line.cells) board.clearCell(x.row, x.col);
        placed = true;
        ++moves;
        break;
      }
      if (!placed) break;
    }
    benchmark::DoNotOptimize(board);
  }
  state.counters["moves_per_game"] = benchmark::Counter(double(moves) / double(state.iterations()));
  // Games a second; a minute holds sixty times as many.
  state.counters["games"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BotGames_Classic8_RuleCallsOnly)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Disk syncs of the preference file per move, the saves of each frame
// joined (1) or, for reference, each save synced on its own (0), as before.
void BM_DiskSyncsPerMove(benchmark::State& state) {
  std::string pattern = (std::filesystem::temp_directory_path() / "varnel-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    state.SkipWithError("no temp folder");
    return;
  }
  const std::filesystem::path dir = pattern;
  std::uint64_t syncs = 0, idleSyncs = 0;
  int moves = 0;
  for (auto _ : state) {
    plat::Engine::Config config;
    config.prefsFile = dir / ("prefs" + std::to_string(moves) + ".sqlite");
    config.joinSyncs = state.range(0) != 0;
    Run run(3, 8, config);
    const std::uint64_t before = run.engine->prefs().syncCount();
    moves += playBot(run, 10);
    const std::uint64_t played = run.engine->prefs().syncCount();
    syncs += played - before;
    run.driver->execute("wait 10");
    idleSyncs += run.engine->prefs().syncCount() - played;
  }
  std::filesystem::remove_all(dir);
  state.counters["syncs_per_move"] = double(syncs) / double(std::max(moves, 1));
  state.counters["syncs_idle_10s"] = double(idleSyncs) / double(state.iterations());
}
BENCHMARK(BM_DiskSyncsPerMove)->Arg(1)->Arg(0)->ArgNames({"joined"})->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
