/*
 * Turns the command line and the environment into an Options value, or into an exit code when the
 * program should not go on. CLI11 checks the syntax first; then the value forms and the
 * combinations of options are checked here, and a refusal prints one line on standard error and
 * gives code 2. The folders are worked out last, since state and cache depend on whether a data
 * folder was named. Text values wait in local strings until their checks are done.
 */
#include "app/options.h"

#include <CLI/CLI.hpp>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <regex>

namespace varnel {

// Tries the XDG variable, then the home folder, then the current folder. An empty variable counts
// as unset. Only a path is computed; nothing is created here.
std::filesystem::path defaultDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // Relative values are invalid by the XDG rules and must be ignored.
  if (xdg && *xdg && std::filesystem::path(xdg).is_absolute()) return std::filesystem::path(xdg) / "varnel";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::filesystem::path(home) / ".local" / "share" / "varnel";
  return std::filesystem::current_path() / ".varnel";
}

// With a data folder given, state shares it, so main's old and new paths of the window settings
// are equal and nothing is moved between them. Otherwise the order is that of the data folder,
// with the XDG state variable.
std::filesystem::path stateDir(const std::optional<std::filesystem::path>& givenDataDir) {
  if (givenDataDir) return *givenDataDir;
  const char* xdg = std::getenv("XDG_STATE_HOME");
  if (xdg && *xdg && std::filesystem::path(xdg).is_absolute()) return std::filesystem::path(xdg) / "varnel";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::filesystem::path(home) / ".local" / "state" / "varnel";
  return std::filesystem::current_path() / ".varnel";
}

std::filesystem::path spriteCacheDir(const std::optional<std::filesystem::path>& givenDataDir) {
  // A run on a folder of its own (tests, a second profile) leaves the
  // player's cache alone.
  if (givenDataDir) return *givenDataDir / "sprite-cache";
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  // The pictures get a subfolder of their own below the game's cache folder.
  if (xdg && *xdg && std::filesystem::path(xdg).is_absolute()) return std::filesystem::path(xdg) / "varnel" / "sprites";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::filesystem::path(home) / ".cache" / "varnel" / "sprites";
  return std::filesystem::current_path() / ".varnel" / "sprites";
}

std::optional<std::pair<int, int>> parseScreenSize(const std::string& text) {
  // Built once and kept. At most five digits a side means the conversions below cannot overflow an
  // int.
  static const std::regex form(R"(^([0-9]{2,5})x([0-9]{2,5})$)");
  std::smatch m;
  if (!std::regex_match(text, m, form)) return std::nullopt;
  int w = std::stoi(m[1]), h = std::stoi(m[2]);
  // The form alone lets through sizes such as 99x500 or 20000x800; both are refused here, while
  // 720x1280 gives the pair 720, 1280.
  if (w < 100 || h < 100 || w > 16384 || h > 16384) return std::nullopt;
  return std::pair{w, h};
}

ParseOutcome parseOptions(int argc, const char* const* argv) {
  CLI::App app{"Varnel: a block puzzle. Drag pieces onto the board, fill lines, score.", "varnel"};
  app.set_version_flag("--version", std::string("varnel ") + VARNEL_VERSION);
  Options o;
  std::string dataDir, screen, play, script, seed, lang, replay;
  // Zero stands for "not given"; the option itself accepts only 8 or 10, so the two cannot be
  // confused.
  int board = 0;
  auto* dataDirOpt =
      app.add_option("--data-dir", dataDir,
                     "Folder of the preference store (default: $XDG_DATA_HOME/varnel or ~/.local/share/varnel)");
  app.add_option("--screen", screen, "Window or headless screen size in pixels, WxH (headless default 720x1280)");
  auto* seedOpt = app.add_option("--seed", seed, "Seed every random source, for tests and bug reports");
  app.add_flag("--headless", o.headless, "Run without a window or audio device");
  app.add_option("--script", script, "Automation commands from FILE (with --headless); - reads standard input");
  app.add_option("--play", play, "Start a game at once: classic, hexa, boom or time")
      ->check(CLI::IsMember({"classic", "hexa", "boom", "time"}));
  app.add_option("--board", board, "Board size for --play: 8 or 10")->check(CLI::IsMember({8, 10}));
  app.add_flag("--guided", o.guided, "With --play classic or hexa: the guided first game instead of a normal one");
  auto* langOpt = app.add_option("--lang", lang,
                                 "Show the game in this language for the run (de, pt_BR, en, ... or system), as the "
                                 "settings screen would");
  auto* replayOpt = app.add_option("--replay", replay, "Watch the game record FILE in the replay viewer, playing at 1x")
                        ->type_name("FILE");
  app.add_flag("--verbose", o.verbose,
               "Log every step of play and the saved game's text, not only starts, saves, warnings and errors");
  app.add_flag("--quit-after-first-frame", o.quitAfterFirstFrame,
               "Open the window, show the first frame, log when (monotonic clock, CPU used) and quit");
  auto* verifyOpt =
      app.add_option("--verify", o.verify,
                     "Replay each game record FILE and print one JSON line per file (no display, no assets); "
                     "exit 0 when all are valid, 1 when one is not")
          ->expected(1, -1)
          ->type_name("FILE...");
  app.footer(
      "The keys, the files and the environment are described in varnel(6); the automation commands and the game "
      "records in automation.md and records.md among the game's documents.");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    int code = app.exit(e);  // prints help, version or the error
    // Help and version also arrive as exceptions, with code 0. Failures, whatever number CLI11
    // gives them, end in 2 like the checks below.
    return {std::nullopt, e.get_exit_code() == 0 ? 0 : (code == 0 ? 0 : 2)};
  }
  if (*verifyOpt) {
    // The verifier runs on its own: nothing of the game starts.
    for (const CLI::Option* opt : app.get_options())
      if (opt != verifyOpt && opt->count() > 0) {
        std::cerr << "--verify goes alone, not with " << opt->get_name() << "\n";
        return {std::nullopt, 2};
      }
    // The folders are still unset here, which is fine because main runs the verifier before it
    // reads them.
    return {o, 0};
  }
  if (!screen.empty()) {
    o.screen = parseScreenSize(screen);
    if (!o.screen) {
      std::cerr << "--screen: expected WxH in pixels, like 720x1280, got \"" << screen << "\"\n";
      return {std::nullopt, 2};
    }
  }
  if (*dataDirOpt && dataDir.empty()) {
    // An empty folder name must not quietly fall back to the player's real store.
    std::cerr << "--data-dir: expected a folder, got an empty name\n";
    return {std::nullopt, 2};
  }
  if (*seedOpt) {
    // Only plain decimals: "-1" would otherwise wrap around to a huge seed.
    const bool digits = !seed.empty() && seed.size() <= 20 && seed.find_first_not_of("0123456789") == std::string::npos;
    uint64_t value = 0;
    bool fits = digits;
    for (char c : digits ? seed : std::string()) {
      const uint64_t d = uint64_t(c - '0');
      // Tests before multiplying whether the next digit still fits. For 18446744073709551615 the
      // last step compares 1844674407370955161 with the same number and passes; with a final 6 the
      // limit drops to ...160 and the seed is refused. A value that wrapped after that is not
      // used.
      if (value > (UINT64_MAX - d) / 10) fits = false;
      value = value * 10 + d;
    }
    if (!fits) {
      std::cerr << "--seed: expected a whole number from 0 to " << UINT64_MAX << ", got \"" << seed << "\"\n";
      return {std::nullopt, 2};
    }
    o.seed = value;
  }
  // Only a folder is caught here; a file that cannot be opened is reported by main when it reads
  // the script.
  if (!script.empty() && script != "-" && std::filesystem::is_directory(script)) {
    std::cerr << "--script: " << script << " is a folder, not a file of commands\n";
    return {std::nullopt, 2};
  }
  if (!script.empty() && !o.headless) {
    std::cerr << "--script needs --headless\n";
    return {std::nullopt, 2};
  }
  if (o.quitAfterFirstFrame && o.headless) {
    std::cerr << "--quit-after-first-frame goes with a window run, not --headless\n";
    return {std::nullopt, 2};
  }
  // Also refuses --guided without --play, as the mode is then empty.
  if (o.guided && play != "classic" && play != "hexa") {
    std::cerr << "--guided goes with --play classic or --play hexa\n";
    return {std::nullopt, 2};
  }
  if (*replayOpt && replay.empty()) {
    std::cerr << "--replay: expected a record file, got an empty name\n";
    return {std::nullopt, 2};
  }
  if (!replay.empty() && !play.empty()) {
    std::cerr << "--replay goes without --play: the viewer opens on the record's own mode and board\n";
    return {std::nullopt, 2};
  }
  if (*langOpt) {
    // A code as gettext names catalogues: "de", "pt_BR"; which exist is known once the game looks.
    const bool form =
        lang == "system" ||
        (lang.size() >= 2 && lang.size() <= 6 &&
         lang.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_-") == std::string::npos);
    if (!form) {
      std::cerr << "--lang: expected a language code like de or pt_BR, or system, got \"" << lang << "\"\n";
      return {std::nullopt, 2};
    }
    o.lang = lang;
  }
  // Since --replay excludes --play, this refuses a board size with a replay too.
  if (board && play.empty()) {
    std::cerr << "--board goes with --play\n";
    return {std::nullopt, 2};
  }
  o.dataDir = dataDir.empty() ? defaultDataDir() : std::filesystem::path(dataDir);
  // Kept apart from the resolved data folder: passing the default on as if it were given would put
  // state and cache inside it.
  const auto given = dataDir.empty() ? std::nullopt : std::optional(std::filesystem::path(dataDir));
  o.stateDir = stateDir(given);
  o.spriteCacheDir = spriteCacheDir(given);
  // Values left empty stay unset in the options, so main can tell "not given" from a choice;
  // without a script, a headless run reads standard input.
  if (!script.empty()) o.script = script;
  if (!play.empty()) o.play = play;
  if (board) o.board = board;
  if (!replay.empty()) o.replay = replay;
  return {o, 0};
}

}  // namespace varnel
