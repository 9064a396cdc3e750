#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/translation.h"

namespace plat {

class MoCatalog;

// The languages the game can be shown in and the choice among them: the
// catalogues found in the locale folder (LANG/LC_MESSAGES/varnel.mo), the
// languages the system asks for (the environment on the desktop,
// navigator.languages in the browser) and a setting that overrides them.
// Language codes are gettext's: "de", "pt_BR"; "en" is the source language,
// which needs no catalogue.
class Languages {
 public:
  static constexpr const char* kDomain = "varnel";
  static constexpr const char* kSource = "en";
  // The setting that follows the system.
  static constexpr const char* kSystem = "system";
  // The message each catalogue translates into its language's own name.
  static constexpr Msg kName = trc("the name of this language, in itself", "English");

  // Places looked at for the locale folder, in order; empty entries are skipped.
  struct Search {
    std::string envValue;  // VARNEL_LOCALEDIR
    // Folder of the running binary. In the build tree the catalogues are
    // built into "locale" beside the game, and the tests' and benchmarks'
    // folders link to it, so no path of the build is compiled in.
    std::filesystem::path executableDir;
  };
  static std::vector<std::filesystem::path> candidates(const Search& search);
  // The first candidate folder that exists; empty when none does.
  static std::filesystem::path locateFolder();
  static std::filesystem::path locateFolder(const Search& search);

  // Reads every catalogue in `folder` (a damaged one is logged and left out).
  explicit Languages(std::filesystem::path folder = locateFolder(), std::vector<std::string> wanted = systemWanted());
  ~Languages();
  Languages(const Languages&) = delete;
  Languages& operator=(const Languages&) = delete;

  // "en" first, then every code with a catalogue, in code order.
  std::vector<std::string> available() const;
  bool has(std::string_view code) const;
  // The language's name in itself ("Deutsch"), from its catalogue; the code
  // when the catalogue does not say.
  std::string nameOf(std::string_view code) const;
  const MoCatalog* catalog(std::string_view code) const;

  // Shows the game in the language `setting` names, or the system's for
  // "system" or an empty one; a code without a catalogue is logged and the
  // system's languages are followed. Returns the code now shown.
  const std::string& apply(std::string_view setting);
  const std::string& current() const { return current_; }
  // What the last apply was asked for: "system" or a code with a catalogue.
  const std::string& setting() const { return setting_; }
  // The system's languages, best first, as they came (locale names or BCP 47 tags).
  const std::vector<std::string>& wanted() const { return wanted_; }
  void setWanted(std::vector<std::string> wanted) { wanted_ = std::move(wanted); }

  // The code a list of wanted languages settles on among `available`: for
  // each in turn its exact code, then its language alone, then the language
  // in another region ("pt_PT" takes "pt_BR"); English (or C, POSIX) stops
  // the search; "en" when nothing matches.
  static std::string pick(const std::vector<std::string>& wanted, const std::vector<std::string>& available);
  // "de_DE.UTF-8@euro" and "de-de" are "de_DE"; "C" and "POSIX" are "en".
  static std::string normalize(std::string_view name);
  // GNU gettext's order: LANGUAGE (a colon-separated list), unless the
  // locale is C; then LC_ALL, LC_MESSAGES, LANG, the first that is set.
  static std::vector<std::string> fromEnvironment(const std::function<const char*(const char*)>& getenv);
  // navigator.languages, joined by commas.
  static std::vector<std::string> fromBrowser(std::string_view list);
  // What this system asks for (the process's environment, or the browser's).
  static std::vector<std::string> systemWanted();

 private:
  std::filesystem::path folder_;
  std::vector<std::string> wanted_;
  std::map<std::string, std::shared_ptr<const MoCatalog>, std::less<>> catalogs_;
  std::string current_ = kSource;
  std::string setting_ = kSystem;
};

}  // namespace plat
