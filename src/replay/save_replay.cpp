/*
 * Saves a replay and returns the line to show the player, success or failure alike. The build
 * picks one of two paths: under Emscripten the encoded record goes to the browser as a download,
 * elsewhere it is written to a file beside the preferences. The desktop path can fail, and each
 * failure is logged and turned into its own notice.
 */
#include "replay/save_replay.h"

#include <filesystem>
#include <system_error>

#include "engine/log.h"
#include "engine/prefs.h"
#include "replay/record_files.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// The page offers the text as a file to download.
EM_JS(void, varnelDownload, (const char* name, const char* text), {
  const blob = new Blob([UTF8ToString(text)], {
    type:
      "application/json"
  });
  const link = document.createElement("a");
  link.href = URL.createObjectURL(blob);
  link.download = UTF8ToString(name);
  document.body.appendChild(link);
  link.click();
  setTimeout(
      function() {
        // Revoked in a later task, since the click only starts the download and the browser may
        // still need the URL.
        URL.revokeObjectURL(link.href);
        link.remove();
      },
      0);
});
#endif

namespace varnel {

plat::Label saveReplay(const plat::PrefStore& prefs, const Record& record) {
#ifdef __EMSCRIPTEN__
  (void)prefs;
  const std::string name = recordFileName(record);
  varnelDownload(name.c_str(), encodeRecord(record).c_str());
  plat::Log::info("Replay offered as a download: " + name);
  // TRANSLATORS: %s is the file's name.
  return plat::Label(plat::tr("Replay downloaded as %s")).arg(name);
#else
  // Without this check an empty path would give the relative folder "records", placed wherever the
  // program was started.
  if (prefs.file().empty()) {
    plat::Log::warn("No data folder to save the replay in");
    return plat::tr("The replay cannot be saved: there is no data folder");
  }
  const SavedRecord saved = saveRecordFile(prefs.file().parent_path() / "records", record);
  // An empty path is the sign of failure; the error then holds the reason.
  if (saved.path.empty()) {
    plat::Log::error("Cannot save the replay: " + saved.error);
    // TRANSLATORS: %s says what went wrong, as the system tells it.
    return plat::Label(plat::tr("The replay cannot be saved: %s")).arg(saved.error);
  }
  std::error_code ec;
  // The error_code overload reports failure instead of throwing. The file is already written here,
  // so a failure only means that the path is shown as saved.
  const std::filesystem::path where = std::filesystem::absolute(saved.path, ec);
  plat::Log::info("Replay saved to " + (ec ? saved.path : where).string());
  // TRANSLATORS: %s is the file's path.
  return plat::Label(plat::tr("Replay saved to %s")).arg((ec ? saved.path : where).string());
#endif
}

}  // namespace varnel
