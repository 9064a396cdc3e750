#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iostream>

#include "app/driver.h"
#include "app/game_commands.h"
#include "app/key_commands.h"
#include "app/options.h"
#include "engine/engine.h"
#include "engine/error_window.h"
#include "engine/headless_runner.h"
#include "engine/instance_lock.h"
#include "engine/log.h"
#include "engine/own_files.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/window_loop.h"
#include "shell/boot.h"
#include "templates/catalogues.h"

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

// The window's place between runs, a small file of the state folder.
std::optional<plat::WindowGeometry> readWindowGeometry(const std::filesystem::path& file) {
  const plat::FileText read = plat::readOwnFile(file);
  if (read.missing) return std::nullopt;
  if (!read.text) {
    plat::Log::warn("Window settings in " + file.string() + " are not read (" + read.problem +
                    "); the window opens at its default size");
    return std::nullopt;
  }
  auto g = plat::WindowGeometry::parse(*read.text);
  if (!g)
    plat::Log::warn("Window settings in " + file.string() + " are unreadable; the window opens at its default size");
  return g;
}

void writeWindowGeometry(const std::filesystem::path& file, const plat::WindowGeometry& g) {
  if (const std::string problem = plat::writeOwnFile(file, g.format()); !problem.empty())
    plat::Log::warn("Cannot write the window settings to " + file.string() + ": " + problem);
}

// The window settings lived beside the preferences before: read from there
// once, then kept in the state folder only.
std::optional<plat::WindowGeometry> windowGeometryOf(const varnel::Options& o, const std::filesystem::path& file) {
  const std::filesystem::path old = o.dataDir / "window.conf";
  std::error_code ec;
  if (old == file || std::filesystem::exists(std::filesystem::symlink_status(file, ec)) ||
      !std::filesystem::exists(std::filesystem::symlink_status(old, ec)))
    return readWindowGeometry(file);
  auto g = readWindowGeometry(old);
  if (g) writeWindowGeometry(file, *g);
  if (!plat::isLink(old) && std::filesystem::is_regular_file(old, ec)) std::filesystem::remove(old, ec);
  plat::Log::info("Window settings moved from " + old.string() + " to " + file.string());
  return g;
}

// Told where the player looks: in a message box when there is a display,
// always on standard error.
int cannotStart(const std::string& problem, bool window) {
  std::cerr << "Varnel cannot start: " << problem << "\n";
  if (window) plat::showErrorMessage("Varnel cannot start", problem);
  return 1;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  auto parsed = varnel::parseOptions(argc, argv);
  if (!parsed.options) return parsed.exitCode;
  const varnel::Options& o = *parsed.options;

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
  plat::prepareWebScreen(*web);
  varnel::bootGame(*web, {o.play, o.board, o.guided});
  varnel::answerWebQueries(*web);
  return plat::runWebLoop(*web, "Varnel") ? 0 : 1;
#else
  // Without a display there is nothing to show: say so before anything is
  // written (the offscreen driver SDL would fall back to runs unseen).
  struct Display {
    bool open = false;
    ~Display() {
      if (open) plat::closeDisplay();
    }
  } display;
  if (!o.headless) {
    if (const std::string problem = plat::openDisplay(); !problem.empty()) return cannotStart(problem, false);
    display.open = true;
  }
  // One game per data folder: a second one would overwrite the first's moves.
  plat::InstanceLock lock;
  if (const auto taken = lock.take(o.dataDir); taken.outcome == plat::InstanceLock::Outcome::HeldElsewhere) {
    return cannotStart("Varnel is already running on " + o.dataDir.string() + " (" + taken.problem +
                           "). Switch to its window, or close it first.",
                       !o.headless);
  } else if (taken.outcome == plat::InstanceLock::Outcome::Unavailable) {
    plat::Log::warn("No lock on the data folder (" + taken.problem +
                    "); another copy of the game would not be noticed");
  }
  plat::Engine engine(config);
  plat::Log::info(std::string("Varnel ") + VARNEL_VERSION + " starting; assets: " +
                  (engine.assets().found() ? engine.assets().root().string() : std::string("none")));
  plat::Log::info("Preferences: " + config.prefsFile.string());
  // Without its pieces there is no game to play: say so and stop.
  if (const std::string problem = varnel::assetProblem(engine.assets()); !problem.empty()) {
    std::cerr << "Varnel cannot start: " << problem << "\n";
    // Started from the menu there is no terminal: the message box, else a
    // window of its own (no dialog program on some desktops).
    if (!o.headless && !plat::showErrorMessage("Varnel cannot start", problem))
      plat::showErrorWindow("Varnel cannot start", problem);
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
    const std::filesystem::path windowFile = o.stateDir / "window.conf";
    wo.restore = windowGeometryOf(o, windowFile);
    wo.onGeometry = [&](const plat::WindowGeometry& g) { writeWindowGeometry(windowFile, g); };
    wo.iconFile = engine.assets().path("app/varnel.svg");
    if (const std::string problem = plat::ownFolder(o.spriteCacheDir); problem.empty())
      wo.spriteCacheDir = o.spriteCacheDir;
    else
      plat::Log::warn("Pictures are not cached between runs: " + problem);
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
