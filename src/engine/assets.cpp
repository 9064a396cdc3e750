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
  if (!search.sourceAssets.empty() && !search.buildDir.empty() && isInside(search.executableDir, search.buildDir))
    out.push_back(search.sourceAssets);
  return out;
}

bool isInside(const fs::path& path, const fs::path& folder) {
  std::error_code ec;
  const fs::path p = fs::weakly_canonical(path, ec);
  const fs::path f = fs::weakly_canonical(folder, ec);
  if (ec || f.empty()) return false;
  auto pi = p.begin();
  for (auto fi = f.begin(); fi != f.end(); ++fi, ++pi) {
    if (fi->empty()) continue;  // a trailing separator
    if (pi == p.end() || *pi != *fi) return false;
  }
  return true;
}

Assets Assets::locate(const Search& search) {
  std::string tried;
  for (const fs::path& p : candidates(search)) {
    std::error_code ec;
    if (fs::is_directory(p, ec)) {
      fs::path canon = fs::weakly_canonical(p, ec);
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
  s.executableDir = executableDir();
#if defined(VARNEL_SOURCE_ASSETS) && defined(VARNEL_BUILD_DIR)
  s.sourceAssets = VARNEL_SOURCE_ASSETS;
  s.buildDir = VARNEL_BUILD_DIR;
#endif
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
