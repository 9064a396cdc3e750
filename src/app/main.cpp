#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iostream>

#include "app/driver.h"
#include "app/game_commands.h"
#include "app/options.h"
#include "platform/engine.h"
#include "platform/headless_runner.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/window_loop.h"
#include "shell/boot.h"

namespace {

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

}  // namespace

int main(int argc, char** argv) {
  auto parsed = varnel::parseOptions(argc, argv);
  if (!parsed.options) return parsed.exitCode;
  const varnel::Options& o = *parsed.options;

  if (o.seed) plat::Random::seed(*o.seed);

  plat::Engine::Config config;
  if (o.screen) {
    config.width = o.screen->first;
    config.height = o.screen->second;
  }
  config.prefsFile = o.dataDir / "prefs.sqlite";
  plat::Engine engine(config);
  plat::Log::info("Preferences: " + config.prefsFile.string());
  varnel::bootGame(engine, {o.play, o.board, o.guided});

  // What the game wrote without saving becomes durable when the program ends in order.
  struct SaveOnExit {
    plat::Engine& engine;
    ~SaveOnExit() { engine.prefs().save(); }
  } saveOnExit{engine};

  if (!o.headless) {
    plat::WindowOptions wo;
    wo.size = o.screen;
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
}
