/*
 * Links, sharing and a local leaderboard are provided through two collaborators: a SystemAccess
 * fetched per call and a preference store. A reported score travels from scoresOf through
 * withScore and formatScores back into the store, and is written only if the text changed. Reading
 * goes the other way through parseScores, which sets aside tokens it cannot accept. Reports are
 * refused until signIn has run.
 */
#include "engine/services.h"

#include <SDL.h>

#include <algorithm>
#include <charconv>

#include "engine/log.h"
#include "engine/prefs.h"

namespace plat {

// ---- System access ------------------------------------------------------------

bool DesktopSystemAccess::openUrl(const std::string& url) {
  if (SDL_OpenURL(url.c_str()) != 0) {
    Log::error("Cannot open " + url + ": " + SDL_GetError());
    return false;
  }
  return true;
}

bool DesktopSystemAccess::setClipboardText(const std::string& text) {
  if (SDL_SetClipboardText(text.c_str()) != 0) {
    Log::error(std::string("Cannot reach the clipboard: ") + SDL_GetError());
    return false;
  }
  return true;
}

bool RecordingSystemAccess::openUrl(const std::string& url) {
  urls.push_back(url);
  // Reports success, so share answers Copied under this recorder.
  return true;
}

bool RecordingSystemAccess::setClipboardText(const std::string& text) {
  clipboard = text;
  return true;
}

// ---- Local services -----------------------------------------------------------

LocalServices::LocalServices(PrefStore& prefs, std::function<SystemAccess&()> system)
    : prefs_(prefs), system_(std::move(system)) {}

bool LocalServices::openLink(const std::string& url) {
  Log::info("Open link: " + url);
  return system_().openUrl(url);
}

ShareResult LocalServices::share(const ShareIntent& intent) {
  if (system_().showShareSheet(intent.text)) {
    Log::info("Share sheet: " + intent.text);
    return ShareResult::Shown;
  }
  // No share sheet (the desktop, most desktop browsers): the clipboard.
  Log::info("Copy to clipboard: " + intent.text);
  return system_().setClipboardText(intent.text) ? ShareResult::Copied : ShareResult::Failed;
}

void LocalServices::signIn(std::function<void(bool)> done) {
  // Set before the callback, so a score reported from inside done is already accepted.
  signedIn_ = true;
  if (done) done(true);
}

void LocalServices::reportScore(const std::string& board, std::int64_t score, std::function<void(bool)> done) {
  // A refused report leaves the store untouched and passes false to done. An empty board would
  // produce the bare stem as key, which scores() skips.
  const bool ok = signedIn_ && score >= 0 && !board.empty();
  if (ok) {
    const std::string key = kKeyStem + board;
    const std::string text = formatScores(withScore(scoresOf(board), score));
    // A repeated best changes nothing and costs no write; a damaged entry
    // is written back clean.
    if (!prefs_.hasKey(key) || prefs_.getString(key, ",") != text) {
      prefs_.setString(key, text);
      prefs_.save();
    }
  }
  if (done) done(ok);
}

void LocalServices::showLeaderboard() {
  if (!view_) {
    Log::warn("No leaderboard view");
    return;
  }
  view_(scores());
}

std::vector<std::int64_t> LocalServices::parseScores(const std::string& text, std::vector<std::string>* bad) {
  std::vector<std::int64_t> out;
  std::size_t from = 0;
  // Allowing from to equal the size makes a trailing comma yield one last empty token: "7," gives
  // 7 and a bad "". Wholly empty text gives neither scores nor bad tokens.
  while (from <= text.size() && !text.empty()) {
    std::size_t comma = text.find(',', from);
    if (comma == std::string::npos) comma = text.size();
    const std::string token = text.substr(from, comma - from);
    std::int64_t v = 0;
    const char* end = token.data() + token.size();
    auto [ptr, ec] = std::from_chars(token.data(), end, v);
    // The whole token must be one non-negative number that fits 64 bits: "12,x,-3,4z" keeps 12 and
    // puts the other three in bad.
    if (token.empty() || ec != std::errc() || ptr != end || v < 0 || token[0] == '+') {
      if (bad) bad->push_back(token);
    } else {
      out.push_back(v);
    }
    from = comma + 1;
  }
  return out;
}

std::string LocalServices::formatScores(const std::vector<std::int64_t>& scores) {
  std::string out;
  for (std::int64_t s : scores) {
    if (!out.empty()) out += ',';
    out += std::to_string(s);
  }
  return out;
}

std::vector<std::int64_t> LocalServices::withScore(std::vector<std::int64_t> scores, std::int64_t score) {
  scores.push_back(score);
  // Sorting comes first because unique drops only neighbouring equals. With 90,70,50,30,10 kept,
  // reporting 60 gives 90,70,60,50,30, while 70 or 5 changes nothing.
  std::sort(scores.begin(), scores.end(), std::greater<>());
  scores.erase(std::unique(scores.begin(), scores.end()), scores.end());
  if (scores.size() > kKept) scores.resize(kKept);
  return scores;
}

std::vector<std::int64_t> LocalServices::scoresOf(const std::string& board) const {
  const std::string key = kKeyStem + board;
  if (!prefs_.hasKey(key)) return {};
  auto value = prefs_.value(key);
  // A value of another type is logged and read as no scores, so the next accepted report replaces
  // it.
  if (!value || !std::holds_alternative<std::string>(*value)) {
    Log::error("Local leaderboard " + board + ": the stored value is not a list; ignored");
    return {};
  }
  std::vector<std::string> bad;
  std::vector<std::int64_t> scores = parseScores(std::get<std::string>(*value), &bad);
  for (const std::string& b : bad)
    Log::error("Local leaderboard " + board + ": unreadable score \"" + b + "\" ignored");
  // A hand-edited list is shown as it would have been kept.
  std::sort(scores.begin(), scores.end(), std::greater<>());
  scores.erase(std::unique(scores.begin(), scores.end()), scores.end());
  if (scores.size() > kKept) scores.resize(kKept);
  return scores;
}

LeaderboardScores LocalServices::scores() const {
  LeaderboardScores out;
  const std::string stem = kKeyStem;
  for (const std::string& key : prefs_.keys())
    if (key.size() > stem.size() && key.compare(0, stem.size(), stem) == 0) {
      const std::string board = key.substr(stem.size());
      out[board] = scoresOf(board);
    }
  return out;
}

}  // namespace plat
