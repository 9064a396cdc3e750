/*
 * Finds the compiled catalogues on disk, works out which language the player should see and makes
 * that catalogue the active one. The constructor loads everything once; after that apply()
 * combines the setting, the wanted list and the loaded codes, and hands the result to the
 * translation layer. Names from the environment, the browser and the setting come in different
 * spellings, so they pass through normalize() before they are compared with catalogue codes.
 * English needs no file and is the fallback at each stage.
 */
#include "engine/languages.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/assets.h"
#include "engine/log.h"
#include "engine/mo_catalog.h"
#include "engine/translation.h"

namespace plat {

namespace fs = std::filesystem;

std::vector<fs::path> Languages::candidates(const Search& search) {
  std::vector<fs::path> out;
  if (!search.envValue.empty()) out.emplace_back(search.envValue);
  if (!search.executableDir.empty()) {
    // For a binary in /opt/game/bin this gives /opt/game/bin/locale, then
    // /opt/game/bin/../share/locale, which suits a bin and share pair side by side.
    out.push_back(search.executableDir / "locale");
    out.push_back(search.executableDir / ".." / "share" / "locale");
  }
  return out;
}

fs::path Languages::locateFolder(const Search& search) {
  for (const fs::path& p : candidates(search)) {
    // With an error_code a path that cannot be examined counts as no folder instead of throwing,
    // and the search moves on.
    std::error_code ec;
    if (fs::is_directory(p, ec)) return p;
  }
  return {};
}

fs::path Languages::locateFolder() {
#ifdef __EMSCRIPTEN__
  // The page's data package puts them in one known place.
  return "/locale";
#else
  Search s;
  if (const char* env = std::getenv("VARNEL_LOCALEDIR")) s.envValue = env;
  s.executableDir = Assets::executableDir();
  return locateFolder(s);
#endif
}

// A missing folder is no error: the map stays empty and only English is offered. Nothing becomes
// active here; that waits for apply().
Languages::Languages(fs::path folder, std::vector<std::string> wanted)
    : folder_(std::move(folder)), wanted_(std::move(wanted)) {
  std::error_code ec;
  if (folder_.empty() || !fs::is_directory(folder_, ec)) return;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder_, ec)) {
    const fs::path file = entry.path() / "LC_MESSAGES" / (std::string(kDomain) + ".mo");
    std::error_code fileEc;
    // Subfolders without a catalogue for this domain are passed over silently; only one that
    // exists but does not parse is worth a warning.
    if (!fs::is_regular_file(file, fileEc)) continue;
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::string why;
    auto catalog = MoCatalog::read(bytes.str(), &why);
    if (!catalog) {
      Log::warn("The catalogue " + file.string() + " is left out: " + why);
      continue;
    }
    // The subfolder's name becomes the code unchanged. Lookups use normalized codes, so a folder
    // has to be spelled like "de" or "pt_BR" for apply() to reach it.
    catalogs_[entry.path().filename().string()] = std::make_shared<const MoCatalog>(std::move(*catalog));
  }
}

Languages::~Languages() {
  // Words shown after this run are English again.
  if (current_ != kSource) setActiveCatalog(nullptr);
}

std::vector<std::string> Languages::available() const {
  std::vector<std::string> out{kSource};
  // An "en" folder may exist as well; skipping it here keeps the code from being listed twice.
  for (const auto& [code, catalog] : catalogs_)
    if (code != kSource) out.push_back(code);
  return out;
}

bool Languages::has(std::string_view code) const { return code == kSource || catalogs_.count(code) > 0; }

const MoCatalog* Languages::catalog(std::string_view code) const {
  auto it = catalogs_.find(code);
  return it == catalogs_.end() ? nullptr : it->second.get();
}

std::string Languages::nameOf(std::string_view code) const {
  if (code == kSource) return kName.id;
  // An "en" catalogue is never asked, as the source name was returned above. For other codes the
  // translation of kName is the answer, and the bare code stands in when there is none.
  if (const MoCatalog* c = catalog(code))
    if (auto name = c->find(kName.context, kName.id)) return std::string(*name);
  return std::string(code);
}

// An explicit setting wins if its normalized form is known, so "pt-br" selects and stores "pt_BR".
// Otherwise setting_ falls back to "system", even when an unknown code was asked for. The returned
// reference is to current_, so the next call changes what it reads.
const std::string& Languages::apply(std::string_view setting) {
  std::string code;
  if (!setting.empty() && setting != kSystem && has(normalize(setting))) {
    code = normalize(setting);
    setting_ = code;
  } else {
    if (!setting.empty() && setting != kSystem) {
      std::string codes;
      for (const std::string& a : available()) codes += (codes.empty() ? "" : ", ") + a;
      Log::warn("The language \"" + std::string(setting) + "\" has no catalogue here (there are " + codes +
                "); the system's is used");
    }
    code = pick(wanted_, available());
    setting_ = kSystem;
  }
  if (code != current_) Log::info("Language: " + code);
  current_ = code;
  auto it = catalogs_.find(code);
  // English always runs without a catalogue, even if one was loaded under "en".
  setActiveCatalog(it == catalogs_.end() || code == kSource ? nullptr : it->second);
  return current_;
}

std::string Languages::normalize(std::string_view name) {
  // Drop the charset and the modifier.
  name = name.substr(0, name.find_first_of(".@"));
  // The C and POSIX locales mean untranslated text, which here is the English source. An empty
  // name stays empty so that callers can tell it from a choice of English.
  if (name == "C" || name == "POSIX" || name.empty()) return name.empty() ? std::string() : kSource;
  std::string language, region;
  const std::size_t sep = name.find_first_of("_-");
  for (char ch : name.substr(0, sep)) language += char(std::tolower(static_cast<unsigned char>(ch)));
  if (sep != std::string_view::npos) {
    // A BCP 47 script or variant after the region ("zh-Hant-TW") is left out:
    // the region is the part of two letters or three digits.
    std::string_view rest = name.substr(sep + 1);
    while (!rest.empty()) {
      const std::size_t next = rest.find_first_of("_-");
      const std::string_view part = rest.substr(0, next);
      // "zh-Hant-TW" skips "Hant" for its four letters and takes "TW", giving "zh_TW"; "es-419"
      // passes by its leading digit and gives "es_419". If no part fits, the language stands
      // alone.
      if (part.size() == 2 || (part.size() == 3 && std::isdigit(static_cast<unsigned char>(part[0])))) {
        for (char ch : part) region += char(std::toupper(static_cast<unsigned char>(ch)));
        break;
      }
      if (next == std::string_view::npos) break;
      rest.remove_prefix(next + 1);
    }
  }
  return region.empty() ? language : language + "_" + region;
}

// The order of `wanted` outranks the quality of the match: with {"pt_PT", "de"} wanted and {"en",
// "de", "pt_BR"} available, the result is "pt_BR", not "de".
std::string Languages::pick(const std::vector<std::string>& wanted, const std::vector<std::string>& available) {
  auto has = [&](const std::string& code) {
    return std::find(available.begin(), available.end(), code) != available.end();
  };
  for (const std::string& w : wanted) {
    const std::string code = normalize(w);
    if (code.empty()) continue;
    const std::string language = code.substr(0, code.find('_'));
    // Tested before the lookups, so "en_GB" settles on "en" and later wishes in the list are not
    // tried.
    if (language == kSource) return kSource;
    if (has(code)) return code;
    if (has(language)) return language;
    for (const std::string& a : available)
      if (a.substr(0, a.find('_')) == language) return a;
  }
  return kSource;
}

// Reads variables only through the function passed in, and treats an unset one like an empty one.
std::vector<std::string> Languages::fromEnvironment(const std::function<const char*(const char*)>& getenv) {
  auto value = [&](const char* name) {
    const char* v = getenv(name);
    return v ? std::string(v) : std::string();
  };
  std::string locale = value("LC_ALL");
  if (locale.empty()) locale = value("LC_MESSAGES");
  if (locale.empty()) locale = value("LANG");
  std::vector<std::string> out;
  // LANGUAGE is ignored under the C locale, which has no translations.
  const std::string normalized = normalize(locale);
  // LANGUAGE "de::fr" with LANG "de_AT.UTF-8" yields {"de", "fr", "de_AT.UTF-8"}: empty items are
  // dropped and the locale itself comes last. Without any locale set, LANGUAGE has no effect.
  if (const std::string list = value("LANGUAGE"); !list.empty() && !locale.empty() && normalized != kSource) {
    std::size_t at = 0;
    while (at <= list.size()) {
      std::size_t end = list.find(':', at);
      if (end == std::string::npos) end = list.size();
      if (end > at) out.push_back(list.substr(at, end - at));
      at = end + 1;
    }
  }
  if (!locale.empty()) out.push_back(locale);
  return out;
}

// "de-AT, de,,en" yields {"de-AT", "de", "en"}. The tags stay as the browser spelled them; pick()
// normalizes them later.
std::vector<std::string> Languages::fromBrowser(std::string_view list) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at <= list.size()) {
    std::size_t end = list.find(',', at);
    if (end == std::string_view::npos) end = list.size();
    std::string_view tag = list.substr(at, end - at);
    while (!tag.empty() && tag.front() == ' ') tag.remove_prefix(1);
    while (!tag.empty() && tag.back() == ' ') tag.remove_suffix(1);
    if (!tag.empty()) out.emplace_back(tag);
    at = end + 1;
  }
  return out;
}

#ifndef __EMSCRIPTEN__
std::vector<std::string> Languages::systemWanted() {
  return fromEnvironment([](const char* name) { return std::getenv(name); });
}
#endif

}  // namespace plat
