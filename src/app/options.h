#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace varnel {

struct Options {
  std::filesystem::path dataDir;
  std::filesystem::path stateDir;             // the window's place between runs
  std::filesystem::path spriteCacheDir;       // rasterized pictures of window runs
  std::optional<std::pair<int, int>> screen;  // width, height in pixels
  std::optional<uint64_t> seed;
  bool headless = false;
  std::optional<std::string> script;  // "-" reads standard input
  std::optional<std::string> play;    // mode name
  std::optional<int> board;           // 8 or 10
  bool guided = false;                // with play: the guided first game
  std::optional<std::string> replay;  // a record file to watch in the viewer
  bool verbose = false;               // every log line on stderr, the debug ones too
  std::optional<std::string> lang;    // the language for the run, as the setting would choose it
  bool quitAfterFirstFrame = false;   // a window run ends once its first frame is shown
  // --verify FILE...: replay and check these records, nothing else.
  std::vector<std::string> verify;
};

struct ParseOutcome {
  std::optional<Options> options;  // empty: exit with exitCode
  int exitCode = 0;
};

// Parses the command line. --help and --version print and give exit code 0;
// anything invalid prints a clear error and gives exit code 2.
ParseOutcome parseOptions(int argc, const char* const* argv);

// Where the preference store lives by default: $XDG_DATA_HOME/varnel, else
// ~/.local/share/varnel.
std::filesystem::path defaultDataDir();

// Where the window's place is kept between runs: the data folder when one
// was given, else $XDG_STATE_HOME/varnel, else ~/.local/state/varnel.
std::filesystem::path stateDir(const std::optional<std::filesystem::path>& givenDataDir);

// Where rasterized pictures are kept between runs: "sprite-cache" in the
// data folder when one was given, else $XDG_CACHE_HOME/varnel/sprites, else
// ~/.cache/varnel/sprites.
std::filesystem::path spriteCacheDir(const std::optional<std::filesystem::path>& givenDataDir);

// "720x1280" -> {720, 1280}; empty on anything else.
std::optional<std::pair<int, int>> parseScreenSize(const std::string& text);

}  // namespace varnel
