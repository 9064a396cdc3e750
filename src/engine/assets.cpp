#include "engine/assets.h"

#include <cstdlib>
#include <system_error>

#include "engine/log.h"

namespace plat {

namespace fs = std::filesystem;

std::vector<fs::path> Assets::candidates(const Search& search) {
  std::vector<fs::path> out;
  if (!search.envValue.empty()) out.emplace_back(search.envValue);
  if (!search.executableDir.empty()) {
    out.push_back(search.executableDir / "assets");
    out.push_back(search.executableDir / ".." / "share" / "varnel" / "assets");
  }
  return out;
}

Assets Assets::locate(const Search& search) {
  std::string tried;
  for (const fs::path& p : candidates(search)) {
    std::error_code ec;
    if (fs::is_directory(p, ec)) {
      fs::path canon = fs::weakly_canonical(p, ec);
      // Asked for another folder: the player hears which one is used instead.
      if (!search.envValue.empty() && p != fs::path(search.envValue))
        Log::warn("VARNEL_ASSETS is " + search.envValue + ", which is not a folder; using the assets in " +
                  (ec ? p : canon).string());
      return Assets(ec ? p : canon);
    }
    if (!tried.empty()) tried += ", ";
    tried += p.string();
  }
  Assets none;
  none.problem_ = "The game's assets folder was not found (tried: " + (tried.empty() ? std::string("nothing") : tried) +
                  "). Reinstall the game, or set VARNEL_ASSETS to the folder that holds its pieces, art and sounds.";
  Log::error(none.problem_);
  return none;
}

Assets Assets::locate() {
#ifdef __EMSCRIPTEN__
  // The page's data package puts them in one known place.
  Search web;
  web.envValue = VARNEL_SOURCE_ASSETS;
  return locate(web);
#endif
  Search s;
  if (const char* env = std::getenv("VARNEL_ASSETS")) s.envValue = env;
  // A binary in the build tree finds the source tree's assets through the
  // build tree's own "assets" link, so no path of the build is compiled in.
  s.executableDir = executableDir();
  return locate(s);
}

fs::path Assets::executableDir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return exe.parent_path();
}

fs::path Assets::path(std::string_view relative) const { return root_ / fs::path(relative); }

}  // namespace plat
