#include <signal.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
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
#include "shell/language_screen.h"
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

// What keeps the game from starting, where the player looks: always on
// standard error, and for a window run in a message box, else (no dialog
// program on the desktop) in a window of its own.
int cannotStart(const std::string& problem, bool window) {
  std::cerr << "Varnel cannot start: " << problem << "\n";
  const plat::Label title = plat::tr("Varnel cannot start");
  if (window && !plat::showErrorMessage(title, plat::Label::verbatim(problem)))
    plat::showErrorWindow(title.str(), problem);
  return 1;
}

// The engine with the game booted on it. When the assets cannot be played,
// problem says why and the game is not booted.
std::unique_ptr<plat::Engine> bootedEngine(const plat::Engine::Config& config, const varnel::Options& o,
                                           std::string& problem) {
  auto engine = std::make_unique<plat::Engine>(config);
  plat::Log::info(std::string("Varnel ") + VARNEL_VERSION + " starting; assets: " +
                  (engine->assets().found() ? engine->assets().root().string() : std::string("none")));
  plat::Log::info("Preferences: " + config.prefsFile.string());
  // Without its pieces there is no game to play; the reason is shown in the
  // player's language.
  problem = varnel::assetProblem(engine->assets());
  if (problem.empty())
    varnel::bootGame(*engine, {o.play, o.board, o.guided, o.lang, o.replay});
  else
    varnel::LanguageSetting::applyAtStart(*engine, o.lang);
  return engine;
}

// When the first frame reached the screen, on the clock a launcher reads
// before it starts the program, and the CPU spent until then.
std::string firstFrameLine() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  rusage used{};
  getrusage(RUSAGE_SELF, &used);
  const double cpu = double(used.ru_utime.tv_sec + used.ru_stime.tv_sec) +
                     1e-6 * double(used.ru_utime.tv_usec + used.ru_stime.tv_usec);
  char line[128];
  std::snprintf(line, sizeof line, "First frame on the screen at %.6f s (monotonic clock), %.6f s of CPU",
                double(now.tv_sec) + 1e-9 * double(now.tv_nsec), cpu);
  return line;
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
  plat::prepareWebScreen(*web);
  varnel::bootGame(*web, {o.play, o.board, o.guided, o.lang, o.replay});
  varnel::answerWebQueries(*web);
  return plat::runWebLoop(*web, "Varnel") ? 0 : 1;
#else
  // Without a display there is nothing to show: said before anything is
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
  std::unique_ptr<plat::Engine> engine;
  std::string problem;
  // What the game wrote without saving becomes durable when the program ends in order.
  struct SaveOnExit {
    std::unique_ptr<plat::Engine>& engine;
    ~SaveOnExit() {
      if (engine) engine->prefs().save();
    }
  } saveOnExit{engine};
  auto boot = [&]() -> plat::Engine* {
    engine = bootedEngine(config, o, problem);
    return problem.empty() ? engine.get() : nullptr;
  };

  if (!o.headless) {
    plat::WindowOptions wo;
    wo.size = o.screen;
    const std::filesystem::path windowFile = o.stateDir / "window.conf";
    wo.restore = windowGeometryOf(o, windowFile);
    wo.onGeometry = [&](const plat::WindowGeometry& g) { writeWindowGeometry(windowFile, g); };
    if (const std::string unusable = plat::ownFolder(o.spriteCacheDir); unusable.empty())
      wo.spriteCacheDir = o.spriteCacheDir;
    else
      plat::Log::warn("Pictures are not cached between runs: " + unusable);
    if (o.quitAfterFirstFrame)
      wo.afterFirstPresent = [&engine] {
        plat::Log::info(firstFrameLine());
        engine->requestQuit();
      };
    // The engine is built and the game booted while the window opens.
    const int code = plat::runWindow(
        [&]() -> plat::Engine* {
          if (!boot()) return nullptr;
          wo.iconFile = engine->assets().path("app/varnel.svg");
          return engine.get();
        },
        wo);
    if (!problem.empty()) return cannotStart(problem, true);
    return code;
  }

  if (!boot()) {
    std::cerr << "Varnel cannot start: " << problem << "\n";
    return 1;
  }
  watchTerminateSignals();
  bool terminated = false;
  auto endOnSignal = [&] {
    if (!g_terminate || terminated) return;
    terminated = true;
    plat::Log::info("Asked to end: saving and closing");
    engine->notifyFocus(false);
    engine->requestQuit();
  };
  plat::HeadlessRunner runner(*engine);
  varnel::Driver driver(*engine, {[&] {
                                    endOnSignal();
                                    if (!engine->quitRequested()) runner.frame();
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
