/*
 * Builds one table of preference keys, each with its type, missing-key default, writer and flags,
 * and looks keys up in it. build() fills the table the first time prefRegistry() is called; it
 * stays constant from then on, so the pointers findPrefKey returns keep pointing at live entries.
 * Keys that vary by mode or board size are put together in loops from a stem and a suffix.
 * findPrefKey compares names one by one and has one extra rule for numbered copies of set-aside
 * games.
 */
#include "persistence/pref_registry.h"

#include "engine/languages.h"
#include "engine/services.h"
#include "persistence/constants.h"
#include "persistence/game_history.h"
#include "persistence/resume.h"
#include "presentation/play_settings.h"
#include "rules/game_mode.h"
#include "shell/language_screen.h"

namespace varnel {

namespace {

// The per-mode loops in build() run over this list, so a mode left out of it would have no
// registered scores, boosters or saved game.
constexpr GameMode kModes[] = {GameMode::classic, GameMode::hexa, GameMode::boom, GameMode::time};

// Passing std::nullopt as `def` registers a key without a default, which is different from a
// default of 0. Number keys come out as not deletable.
PrefKey intKey(std::string key, std::optional<int> def, const char* writer, bool flushed) {
  return PrefKey{std::move(key), PrefType::Int, def, std::nullopt, writer, flushed, false};
}

PrefKey stringKey(std::string key, std::optional<std::string> def, const char* writer, bool flushed,
                  bool deletable = false) {
  return PrefKey{std::move(key), PrefType::String, std::nullopt, std::move(def), writer, flushed, deletable};
}

std::vector<PrefKey> build() {
  std::vector<PrefKey> r;
  r.push_back(intKey(Constants::gameModeKey, 0, "main screen mode switch", false));
  r.push_back(intKey("isSoundEnabled", 0, "sound switch", true));
  r.push_back(intKey("isMusicEnabled", 0, "music switch", true));
  // Without a default, a reader can tell a player who never chose a theme from one who stored 0.
  r.push_back(intKey("isDarkTheme", std::nullopt, "theme switch", true));
  r.push_back(intKey("Classic_playedBefore", 0, "main screen, first classic game", true));
  r.push_back(intKey("Hex_playedBefore", 0, "main screen, first hexa game", true));
  // The separator differs between the two score families: "bestscoreclassic" has none,
  // "lastscore_classic" has an underscore. The spelling is the stored key, so making them alike
  // would lose the scores already kept.
  for (GameMode m : kModes) r.push_back(intKey("bestscore" + modeName(m), 0, "score count-up", true));
  for (GameMode m : kModes) r.push_back(intKey("lastscore_" + modeName(m), 0, "score count-up", true));
  // Four stems times four modes give 16 entries, each reading as 2 while missing.
  for (const char* stem : {Constants::boosterClearRowKey, Constants::boosterClearColumnKey, Constants::boosterBoomKey,
                           Constants::boosterVideoKey})
    for (GameMode m : kModes) r.push_back(intKey(stem + modeName(m), 2, "booster manager", true));
  r.push_back(intKey("LaunchCount", 0, "application controller at start", true));
  r.push_back(intKey("LoggedInLeaderboard", std::nullopt, "leaderboard sign-in", true));
  r.push_back(intKey("RateUs", 0, "rate-us prompt", false));
  r.push_back(intKey("HasReviewedApp", 0, "review dialog", true));
  // The desktop's own leaderboard: each board's kept scores.
  for (const char* board : {Constants::LeaderboardScoreIDClassic, Constants::LeaderboardScoreIDHexa})
    r.push_back(stringKey(std::string(plat::LocalServices::kKeyStem) + board, "", "local leaderboard", true));
  r.push_back(stringKey("firstOpenedDate", "", "date manager, first start", true));
  r.push_back(stringKey("lastOpenedDate", std::nullopt, "date manager at every start", true));
  for (GameMode m : kModes) r.push_back(stringKey("GameData" + modeName(m), "", "saved game", true, true));
  for (GameMode m : kModes) r.push_back(stringKey(storedRecordKey(m), "", "saved game's record", true, true));
  // A stored game that could not be read, kept aside as it was (a second
  // one under the same key gets "_2", ...).
  for (GameMode m : kModes)
    for (const std::string& key : {storedGameKey(m), storedRecordKey(m)})
      r.push_back(stringKey("Unreadable" + key, std::nullopt, "resume of an unreadable stored game", true));
  // One key shared by the modes, so it stands outside the per-mode loops.
  r.push_back(stringKey(kLastMoveKey, "", "saved game", true, true));
  for (const char* stem : {Constants::boomModeKey, Constants::timeModeKey})
    for (const char* size : {"_8", "_10"}) r.push_back(stringKey(std::string(stem) + size, "", "saved game", true));
  r.push_back(intKey(PlaySettings::kReduceMotion, 0, "settings screen", true));
  // Reads as 1 while missing, so the legend switch counts as on until a 0 is stored.
  r.push_back(intKey(PlaySettings::kKeyLegend, 1, "pause panel's legend switch", true));
  r.push_back(intKey(PlaySettings::kHighContrast, 0, "settings screen", true));
  r.push_back(intKey(PlaySettings::kLargeGems, 0, "settings screen", true));
  // "system" or a language code with a catalogue ("de", "pt_BR").
  r.push_back(stringKey(LanguageSetting::kKey, plat::Languages::kSystem, "language list", true));
  // Finished games per mode and board; a damaged line is kept aside once.
  for (const char* key : {"Stats_classic_8", "Stats_classic_10", "Stats_boom_8", "Stats_boom_10", "Stats_time_8",
                          "Stats_time_10", "Stats_hexa"}) {
    r.push_back(stringKey(key, "", "game over screen", true));
    // Each of the seven keys gets a companion, such as "Stats_boom_8_damaged", making 14 entries.
    r.push_back(stringKey(std::string(key) + "_damaged", "", "game over screen", true));
  }
  // The finished games' records and totals (game_history.h).
  for (const std::string& key : history::allKeys()) {
    // The type is told from the key's ending alone: "_count" means a number starting at 0, other
    // endings mean text. A history key holding a number under another ending would be registered
    // with the wrong type.
    const bool count = key.ends_with("_count");
    r.push_back(count ? intKey(key, 0, "game over screen", true) : stringKey(key, "", "game over screen", true));
  }
  return r;
}

}  // namespace

const std::vector<PrefKey>& prefRegistry() {
  static const std::vector<PrefKey> registry = build();
  return registry;
}

// The entry returned for a numbered key is that of its base. "UnreadableGameDataclassic_2" is not
// in the table; its last '_' is followed by digits only, so the search repeats with
// "UnreadableGameDataclassic". Nothing after the '_', or a character that is no digit, gives
// nullptr. Each repeat shortens the key, so the recursion ends.
const PrefKey* findPrefKey(std::string_view key) {
  for (const PrefKey& k : prefRegistry())
    if (k.key == key) return &k;
  // "UnreadableGameDataclassic_2": the second one kept aside.
  if (key.starts_with("Unreadable"))
    if (const size_t at = key.rfind('_'); at != std::string_view::npos && at + 1 < key.size() &&
                                          key.find_first_not_of("0123456789", at + 1) == std::string_view::npos)
      return findPrefKey(key.substr(0, at));
  return nullptr;
}

}  // namespace varnel
