/*
 * Converts one board's running statistics to and from a single line of text and keeps that line in
 * the preference store. recordGame reads the old line through readStats, applies add and writes
 * the result of toText back. Both directions rely on six comma-separated fields, the last being
 * the recent scores joined by ';'.
 */
#include "persistence/game_stats.h"

#include <algorithm>
#include <sstream>

#include "engine/log.h"
#include "engine/prefs.h"
#include "rules/xml_input.h"

namespace varnel {

namespace {

// "played,best,total,lines,streak,r1;r2;..."
std::vector<std::string> split(const std::string& text, char sep) {
  std::vector<std::string> out;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, sep)) out.push_back(part);
  // getline drops an empty part after the last separator. toText ends in ',' when there are no
  // recent scores, and "0,0,0,0,0," would otherwise split into five fields and be refused by
  // parse.
  if (!text.empty() && text.back() == sep) out.emplace_back();
  return out;
}

bool parseWhole(const std::string& text, std::int64_t& out) {
  // At most 18 digits, so v cannot overflow: 999999999999999999 fits in 64 bits.
  if (text.empty() || text.size() > 18) return false;
  std::int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  out = v;
  return true;
}

}  // namespace

void GameStats::add(int score, int gameLines, int gameStreak) {
  // Raised to 0 before any use, so best, total and recent agree; parse would refuse a minus sign.
  score = std::max(score, 0);
  ++played;
  best = std::max(best, score);
  total += score;
  lines += std::max(gameLines, 0);
  longestStreak = std::max(longestStreak, gameStreak);
  recent.push_back(score);
  if (recent.size() > size_t(kRecent)) recent.erase(recent.begin(), recent.end() - kRecent);
}

std::string GameStats::toText() const {
  // Appended piece by piece: GCC 12 warns falsely about joined temporaries.
  std::string out;
  const long long fields[] = {played, best, total, lines, longestStreak};
  for (long long v : fields) out.append(std::to_string(v)).push_back(',');
  for (size_t i = 0; i < recent.size(); ++i) {
    if (i) out.push_back(';');
    out.append(std::to_string(recent[i]));
  }
  return out;
}

bool GameStats::parse(const std::string& text, GameStats& out, std::string* problem) {
  auto fail = [&](const std::string& why) {
    if (problem) *problem = why;
    return false;
  };
  const std::vector<std::string> parts = split(text, ',');
  if (parts.size() != 6) return fail("not six fields");
  std::int64_t v[5];
  for (int i = 0; i < 5; ++i)
    if (!parseWhole(parts[size_t(i)], v[i])) return fail("field " + std::to_string(i + 1) + " is not a count");
  // These three go into ints; total and lines stay 64 bits wide.
  if (v[0] > 2147483647 || v[1] > 2147483647 || v[4] > 2147483647) return fail("a count is too large");
  GameStats s;
  s.played = int(v[0]);
  s.best = int(v[1]);
  s.total = v[2];
  s.lines = v[3];
  s.longestStreak = int(v[4]);
  if (!parts[5].empty())
    for (const std::string& r : split(parts[5], ';')) {
      std::int64_t score = 0;
      // A trailing ';' gives an empty part, which parseWhole refuses, so a list such as "5;" makes
      // the whole text unreadable.
      if (!parseWhole(r, score) || score > 2147483647) return fail("a recent score is not a count");
      s.recent.push_back(int(score));
    }
  if (s.recent.size() > size_t(kRecent)) s.recent.erase(s.recent.begin(), s.recent.end() - kRecent);
  // Assigned only after the last check, so a failed parse leaves the caller's object as it was.
  out = std::move(s);
  return true;
}

std::string statsKey(GameMode mode, bool largeBoard) {
  // Hexa has no size suffix, and largeBoard is ignored for it.
  if (mode == GameMode::hexa) return "Stats_hexa";
  return "Stats_" + modeName(mode) + (largeBoard ? "_10" : "_8");
}

GameStats readStats(const plat::PrefStore& prefs, GameMode mode, bool largeBoard) {
  const std::string key = statsKey(mode, largeBoard);
  const std::string text = prefs.getString(key, "");
  GameStats s;
  // A missing key and an empty text both mean no statistics, and neither is logged.
  if (text.empty()) return s;
  std::string problem;
  if (!GameStats::parse(text, s, &problem)) {
    plat::Log::error("Stored statistics " + key + " cannot be read (" + problem + "); shown as none");
    return GameStats{};
  }
  return s;
}

void recordGame(plat::PrefStore& prefs, GameMode mode, bool largeBoard, int score, int lines, int streak) {
  const std::string key = statsKey(mode, largeBoard);
  // Damaged text comes back as blank statistics, just like none at all, so the old text is parsed
  // again below to tell the two apart.
  GameStats s = readStats(prefs, mode, largeBoard);
  // Damaged statistics are kept aside rather than silently overwritten.
  if (const std::string old = prefs.getString(key, ""); !old.empty() && s.played == 0 && !GameStats::parse(old, s))
    prefs.setString(key + "_damaged", old);
  s.add(score, lines, streak);
  prefs.setString(key, s.toText());
  prefs.save();
}

}  // namespace varnel
