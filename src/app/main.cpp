#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/driver.h"
#include "app/game_commands.h"
#include "app/key_commands.h"
#include "app/options.h"
#include "engine/engine.h"
#include "engine/headless_runner.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/window_loop.h"
#include "shell/boot.h"
#include "templates/asset_check.h"
#include "verify/verify_files.h"

#ifdef __EMSCRIPTEN__
#include "app/web_query.h"
#include "engine/web_loop.h"
#endif

namespace {

#ifndef __EMSCRIPTEN__
// SIGTERM or SIGINT during a headless run: the game hears the focus go, as a
// window would tell it, and the run ends after the current command.
std::atomic<bool> g_terminate{false};
// Standard input is closed too: a signal that comes between two reads would
// otherwise leave the next read waiting for a command that never comes.
extern "C" void onHeadlessTerminate(int) {
  g_terminate = true;
  close(STDIN_FILENO);
}

void watchTerminateSignals() {
  struct sigaction sa {};
  sa.sa_handler = onHeadlessTerminate;
  sigemptyset(&sa.sa_mask);
  // No SA_RESTART: a read of standard input returns, so the driver stops.
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
}

// The window's place between runs, a small file beside the preferences.
std::optional<plat::WindowGeometry> readWindowGeometry(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  auto g = plat::WindowGeometry::parse(text.str());
  if (!g)
    plat::Log::warn("Window settings in " + file.string() + " are unreadable; the window opens at its default size");
  return g;
}

void writeWindowGeometry(const std::filesystem::path& file, const plat::WindowGeometry& g) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  const std::filesystem::path part = file.string() + ".part";
  {
    std::ofstream out(part, std::ios::trunc);
    out << g.format();
    if (!out) {
      plat::Log::warn("Cannot write the window settings to " + file.string());
      return;
    }
  }
  std::filesystem::rename(part, file, ec);
  if (ec) plat::Log::warn("Cannot write the window settings to " + file.string() + ": " + ec.message());
}
#endif

}  // namespace

int main(int argc, char** argv) {
  auto parsed = varnel::parseOptions(argc, argv);
  if (!parsed.options) return parsed.exitCode;
  const varnel::Options& o = *parsed.options;
#ifndef __EMSCRIPTEN__
  // Before anything of the engine: no display, no assets, no SDL.
  if (!o.verify.empty()) return varnel::verifyFiles(o.verify, std::cout);
#endif

  plat::Log::setVerbose(o.verbose);
  if (o.seed) plat::Random::seed(*o.seed);

  plat::Engine::Config config;
  if (o.screen) {
    config.width = o.screen->first;
    config.height = o.screen->second;
  }
  config.prefsFile = o.dataDir / "prefs.sqlite";
#ifdef __EMSCRIPTEN__
  // The page owns the game: main returns and the browser runs the frames.
  auto* web = new plat::Engine(config);
  varnel::bootGame(*web, {o.play, o.board, o.guided});
  varnel::answerWebQueries(*web);
  return plat::runWebLoop(*web, "Varnel") ? 0 : 1;
#else
  plat::Engine engine(config);
  plat::Log::info(std::string("Varnel ") + VARNEL_VERSION + " starting; assets: " +
                  (engine.assets().found() ? engine.assets().root().string() : std::string("none")));
  plat::Log::info("Preferences: " + config.prefsFile.string());
  // Without its pictures and sounds there is no game to play: say so and stop.
  if (const std::string problem = varnel::assetProblem(engine.assets()); !problem.empty()) {
    if (o.headless || !plat::showErrorMessage("Varnel cannot start", problem))
      std::cerr << "Varnel cannot start: " << problem << "\n";
    return 1;
  }
  varnel::bootGame(engine, {o.play, o.board, o.guided});

  // What the game wrote without saving becomes durable when the program ends in order.
  struct SaveOnExit {
    plat::Engine& engine;
    ~SaveOnExit() { engine.prefs().save(); }
  } saveOnExit{engine};

  if (!o.headless) {
    plat::WindowOptions wo;
    wo.size = o.screen;
    const std::filesystem::path windowFile = o.dataDir / "window.conf";
    wo.restore = readWindowGeometry(windowFile);
    wo.onGeometry = [&](const plat::WindowGeometry& g) { writeWindowGeometry(windowFile, g); };
    wo.iconFile = engine.assets().path("app/varnel.svg");
    wo.spriteCacheDir = o.spriteCacheDir;
    return plat::runWindow(engine, wo);
  }

  watchTerminateSignals();
  bool terminated = false;
  auto endOnSignal = [&] {
    if (!g_terminate || terminated) return;
    terminated = true;
    plat::Log::info("Asked to end: saving and closing");
    engine.notifyFocus(false);
    engine.requestQuit();
  };
  plat::HeadlessRunner runner(engine);
  varnel::Driver driver(engine, {[&] {
                                   endOnSignal();
                                   if (!engine.quitRequested()) runner.frame();
                                 },
                                 [&](const std::string& file) { return runner.screenshot(file); }});
  varnel::addGameCommands(driver);
  varnel::addKeyCommands(driver);
  int code = 0;
  // Without a script the commands come from standard input.
  if (!o.script || *o.script == "-") {
    code = driver.runInteractive(std::cin, std::cout);
  } else {
    std::ifstream file(*o.script);
    if (!file) {
      std::cerr << "cannot read script " << *o.script << "\n";
      return 2;
    }
    code = driver.runFile(file, std::cout, std::cerr);
  }
  endOnSignal();
  return code;
#endif
}
