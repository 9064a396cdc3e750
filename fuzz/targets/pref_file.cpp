// The preference store opened on any bytes as its file: it opens (keeping
// what it can, or moving the file aside), reads, writes and reopens.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "engine/prefs.h"
#include "targets/fuzz_input.h"

namespace {

namespace fs = std::filesystem;

// One folder for the whole run, removed when the process ends. Its name is
// made before any handler is registered, so it outlives the handler.
std::string g_folder;

const fs::path& folder() {
  static const fs::path dir = [] {
    std::string pattern = (fs::temp_directory_path() / "varnel-fuzz-prefs-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    g_folder = pattern;
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(g_folder, ec);
    });
    return fs::path(pattern);
  }();
  return dir;
}

}  // namespace

VARNEL_FUZZ_ENTRY {
  using namespace varnel::fuzz;
  quietLog();
  const fs::path dir = folder();
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) fs::remove_all(entry.path(), ec);
  const fs::path file = dir / "prefs.sqlite";
  {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  bool saved = false;
  std::optional<plat::PrefStore::Value> before;
  {
    plat::PrefStore prefs(file);
    for (const std::string& key : prefs.keys()) {
      (void)prefs.getInt(key, -1);
      (void)prefs.getString(key, "");
    }
    before = prefs.value("bestscoreclassic");
    prefs.setInt("bestscoreclassic", 7);
    prefs.setString("GameDataclassic", "<resources />");
    saved = prefs.save();
    require(saved || prefs.hasUnsavedChanges(), "a failed save forgot its changes");
  }
  // A save is all or nothing: the value is the new one, or still the old one.
  plat::PrefStore again(file);
  if (again.persistent()) {
    const auto now = again.value("bestscoreclassic");
    require(saved ? now == plat::PrefStore::Value(std::int32_t{7}) : now == before, "a save went half-way");
  }
  return 0;
}
