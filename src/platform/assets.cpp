/*
 * Finds the assets folder by trying candidate paths in a fixed order and taking the first that is
 * a directory, then joins relative names onto it. The environment value goes first, then two
 * places beside the executable, then the source tree, and an empty setting adds no candidate. If
 * nothing matches, the log lists what was tried and a default-constructed Assets comes back.
 */
#include "platform/assets.h"

#include <cstdlib>
#include <system_error>

#include "platform/log.h"

namespace plat {

namespace fs = std::filesystem;

std::vector<fs::path> Assets::candidates(const Search& search) {
  std::vector<fs::path> out;
  if (!search.envValue.empty()) out.emplace_back(search.envValue);
  if (!search.executableDir.empty()) {
    out.push_back(search.executableDir / "assets");
    out.push_back(search.executableDir / ".." / "share" / "varnel" / "assets");
  }
  if (!search.sourceAssets.empty()) out.push_back(search.sourceAssets);
  return out;
}

Assets Assets::locate(const Search& search) {
  std::string tried;
  for (const fs::path& p : candidates(search)) {
    std::error_code ec;
    if (fs::is_directory(p, ec)) {
      // Resolves the ".." of the share candidate and symlinks; should that fail, the path found is
      // used as it stands.
      fs::path canon = fs::weakly_canonical(p, ec);
      return Assets(ec ? p : canon);
    }
    if (!tried.empty()) tried += ", ";
    tried += p.string();
  }
  Log::error("Assets folder not found (tried: " + (tried.empty() ? std::string("nothing") : tried) +
             "); set VARNEL_ASSETS to the folder");
  return Assets();
}

Assets Assets::locate() {
  Search s;
  if (const char* env = std::getenv("VARNEL_ASSETS")) s.envValue = env;
  s.executableDir = executableDir();
#ifdef VARNEL_SOURCE_ASSETS
  s.sourceAssets = VARNEL_SOURCE_ASSETS;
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
