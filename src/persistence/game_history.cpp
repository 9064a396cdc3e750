/*
 * Keeps finished games per board in the preference store, with running totals beside them.
 * addFinishedGame turns a record into a tally, adds that to the totals, writes the record into a
 * ring slot, replaces the best one if beaten, and saves. storedTotals is the reader behind both
 * totals and addFinishedGame: it takes the totals key when there is one and the earlier statistics
 * otherwise, so results are right even before foldEarlierStats has run. watchable walks the ring
 * backwards from the stored count.
 */
#include "persistence/game_history.h"

#include <algorithm>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/prefs.h"
#include "persistence/game_stats.h"

namespace varnel::history {

namespace {

using nlohmann::json;

std::string stem(const Board& b) { return "History_" + boardName(b); }
std::string damagedKey(const Board& b) { return totalsKey(b) + "_damaged"; }

std::string totalsText(const StatTotals& t) {
  return json{{"games", t.games},
              {"best", t.best},
              {"score_sum", t.scoreSum},
              {"lines", t.lines},
              {"longest_streak", t.longestStreak},
              {"recent", t.recent}}
      .dump();
}

// A count that is a whole number from 0 to `most`.
bool readCount(const json& j, const char* field, std::int64_t most, std::int64_t& out, std::string& why) {
  const auto it = j.find(field);
  if (it == j.end()) {
    why = std::string("no ") + field;
    return false;
  }
  // A fraction such as 3.0 is refused, because is_number_integer wants an integer in the text. A
  // number above the signed 64-bit range turns negative in get and fails the test against 0.
  if (!it->is_number_integer() || it->get<std::int64_t>() < 0 || it->get<std::int64_t>() > most) {
    why = std::string(field) + " is not a count";
    return false;
  }
  out = it->get<std::int64_t>();
  return true;
}

std::optional<StatTotals> parseTotals(const std::string& text, std::string& why) {
  // With exceptions switched off, broken text yields a discarded value; that is no object, so the
  // next test catches it and nothing is thrown.
  const json j = json::parse(text, nullptr, false);
  if (!j.is_object()) {
    why = "not a JSON object";
    return std::nullopt;
  }
  // games, best and the streak are narrowed to int below and so must fit one; the score sum and
  // the lines may use the full 64 bits.
  constexpr std::int64_t kInt = std::numeric_limits<int>::max();
  constexpr std::int64_t kWide = std::numeric_limits<std::int64_t>::max();
  std::int64_t games = 0, best = 0, sum = 0, lines = 0, streak = 0;
  if (!readCount(j, "games", kInt, games, why) || !readCount(j, "best", kInt, best, why) ||
      !readCount(j, "score_sum", kWide, sum, why) || !readCount(j, "lines", kWide, lines, why) ||
      !readCount(j, "longest_streak", kInt, streak, why))
    return std::nullopt;
  StatTotals t;
  t.games = int(games);
  t.best = int(best);
  t.scoreSum = sum;
  t.lines = lines;
  t.longestStreak = int(streak);
  const auto recent = j.find("recent");
  if (recent == j.end() || !recent->is_array()) {
    why = "recent is not a list";
    return std::nullopt;
  }
  for (const json& s : *recent) {
    if (!s.is_number_integer() || s.get<std::int64_t>() < 0 || s.get<std::int64_t>() > kInt) {
      why = "a recent score is not a count";
      return std::nullopt;
    }
    t.recent.push_back(s.get<int>());
  }
  // Older scores stand in front, so a list that is too long loses its first entries and keeps the
  // last kRecent.
  if (t.recent.size() > StatTotals::kRecent)
    t.recent.erase(t.recent.begin(), t.recent.end() - std::ptrdiff_t(StatTotals::kRecent));
  return t;
}

// played becomes games and total becomes scoreSum; the recent scores keep their order, oldest
// first.
StatTotals fromEarlier(const GameStats& s) {
  StatTotals t;
  t.games = s.played;
  t.best = s.best;
  t.scoreSum = s.total;
  t.lines = s.lines;
  t.longestStreak = s.longestStreak;
  t.recent = s.recent;
  return t;
}

// The earlier version's statistics of the board; nothing when there are
// none or they cannot be read (`why` then says why).
std::optional<StatTotals> earlierStats(const plat::PrefStore& prefs, const Board& b, std::string& why) {
  const std::string text = prefs.getString(earlierStatsKey(b), "");
  // `why` is left empty on this path, which is how storedTotals tells a board without earlier
  // statistics from one whose text cannot be read.
  if (text.empty()) return std::nullopt;
  GameStats s;
  if (!GameStats::parse(text, s, &why)) return std::nullopt;
  return fromEarlier(s);
}

// The totals as stored; `written` says the totals key holds a value.
StatTotals storedTotals(const plat::PrefStore& prefs, const Board& b, bool& written, bool logProblems = true) {
  // The presence of the key decides the source, not whether its text can be read. Damaged totals
  // therefore read as none and do not fall back to the earlier statistics, which would lack the
  // games added since.
  written = prefs.hasKey(totalsKey(b));
  const std::string key = written ? totalsKey(b) : earlierStatsKey(b);
  std::string why;
  std::optional<StatTotals> t;
  if (written)
    t = parseTotals(prefs.getString(key, ""), why);
  else if (t = earlierStats(prefs, b, why); !t && why.empty())
    return StatTotals{};  // none kept yet
  if (t) return *t;
  if (logProblems) plat::Log::error("Stored statistics " + key + " cannot be read (" + why + "); shown as none");
  return StatTotals{};
}

// A negative count would make count % kKept negative and name a slot outside the ring, so it is
// held at 0.
int storedCount(const plat::PrefStore& prefs, const Board& b) { return std::max(prefs.getInt(countKey(b), 0), 0); }

// The score a stored record claims; nothing when it cannot be read.
std::optional<int> claimedScore(const plat::PrefStore& prefs, const std::string& key) {
  // A missing and an unreadable record look the same to the caller, so addFinishedGame replaces a
  // best record that cannot be read with the game just finished.
  if (!prefs.hasKey(key)) return std::nullopt;
  const RecordParse r = parseRecord(prefs.getString(key, ""));
  if (!r.record) return std::nullopt;
  return r.record->score;
}

}  // namespace

const std::vector<Board>& everyBoard() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. allKeys and foldEarlierStats walk this list: a board left out of it would be neither
  // listed nor folded.
  static const std::vector<Board> all{{GameMode::classic, BoardKind::square8}, {GameMode::classic, BoardKind::square10},
                                      {GameMode::boom, BoardKind::square8},    {GameMode::boom, BoardKind::square10},
                                      {GameMode::time, BoardKind::square8},    {GameMode::time, BoardKind::square10},
                                      {GameMode::hexa, BoardKind::hex}};
  return all;
}

std::string boardName(const Board& b) { return leaderboardName(b.mode, b.board); }
std::string totalsKey(const Board& b) { return stem(b) + "_totals"; }
std::string countKey(const Board& b) { return stem(b) + "_count"; }
std::string gameKey(const Board& b, int slot) { return stem(b) + "_game_" + std::to_string(slot); }
std::string bestKey(const Board& b) { return stem(b) + "_best"; }
// The hex board passes false here, which makes no difference, as statsKey ignores the size for
// hexa.
std::string earlierStatsKey(const Board& b) { return statsKey(b.mode, b.board == BoardKind::square10); }

std::vector<std::string> allKeys() {
  std::vector<std::string> keys;
  // Four single keys and kKept slots make 104 per board, so the seven boards give 728 keys, stored
  // or not.
  for (const Board& b : everyBoard()) {
    keys.push_back(totalsKey(b));
    keys.push_back(damagedKey(b));
    keys.push_back(countKey(b));
    keys.push_back(bestKey(b));
    for (int i = 0; i < kKept; ++i) keys.push_back(gameKey(b, i));
  }
  return keys;
}

StatTotals totals(const plat::PrefStore& prefs, const Board& b, bool logProblems) {
  bool written = false;
  return storedTotals(prefs, b, written, logProblems);
}

void foldEarlierStats(plat::PrefStore& prefs) {
  bool wrote = false;
  for (const Board& b : everyBoard()) {
    // A board that has totals is skipped, so calling this again does not count the earlier games
    // twice.
    if (prefs.hasKey(totalsKey(b)) || !prefs.hasKey(earlierStatsKey(b))) continue;
    std::string why;
    const std::optional<StatTotals> earlier = earlierStats(prefs, b, why);
    if (!earlier) {
      // Left as it is for whoever can read it; the count starts afresh.
      plat::Log::error("Statistics " + earlierStatsKey(b) + " of an earlier version cannot be read (" + why +
                       "); kept as they are, and " + boardName(b) + " counts from none");
    } else {
      plat::Log::info("Statistics " + earlierStatsKey(b) + " of an earlier version folded into " + totalsKey(b) + ": " +
                      std::to_string(earlier->games) + " games");
    }
    // Unreadable statistics also lead to a write, of empty totals. The key then exists, so later
    // calls pass over the board and do not log the same error again.
    prefs.setString(totalsKey(b), totalsText(earlier.value_or(StatTotals{})));
    wrote = true;
  }
  if (wrote) prefs.save();
}

GameTally addFinishedGame(plat::PrefStore& prefs, const Record& record) {
  const Board b{record.mode, record.board};
  const GameTally tally = tallyRecord(record);
  if (!tally.error.empty())
    plat::Log::error("The finished game's record stops at " + tally.error + "; it counts as far as it replays");

  bool written = false;
  // Must come before the new totals are written below. For damaged text it gives empty totals, so
  // the new ones build on none.
  const StatTotals before = storedTotals(prefs, b, written);
  // Damaged totals are kept aside, never silently replaced.
  std::string why;
  // storedTotals does not tell its caller that the text was damaged, so it is parsed a second time
  // here, and copied while it is still there.
  if (written && !parseTotals(prefs.getString(totalsKey(b), ""), why))
    prefs.setString(damagedKey(b), prefs.getString(totalsKey(b), ""));
  if (!written && prefs.hasKey(earlierStatsKey(b)))
    plat::Log::info("Statistics " + earlierStatsKey(b) + " of an earlier version folded into " + totalsKey(b));
  // From this write on the board has its own totals, so earlier statistics already contained in
  // `before` are not taken in again.
  prefs.setString(totalsKey(b), totalsText(addGame(before, tally)));

  const std::string text = encodeRecord(record);
  const int count = storedCount(prefs, b);
  // With count 257 the record replaces the one in slot 57 and the count becomes 258, so the next
  // game goes to slot 58.
  prefs.setString(gameKey(b, count % kKept), text);
  // At the largest int the count goes back to kKept instead of overflowing; from there watchable
  // still sees a full ring.
  prefs.setInt(countKey(b), count < std::numeric_limits<int>::max() ? count + 1 : kKept);
  const std::optional<int> best = claimedScore(prefs, bestKey(b));
  // A tie leaves the older best game in place.
  if (!best || tally.score > *best) prefs.setString(bestKey(b), text);
  prefs.save();
  plat::Log::info("Finished game kept: " + boardName(b) + ", " + std::to_string(tally.score) + " points, " +
                  std::to_string(tally.lines) + " lines");
  return tally;
}

RecordParse readKept(const plat::PrefStore& prefs, const std::string& key) {
  if (!prefs.hasKey(key)) return {std::nullopt, "no game is stored under " + key};
  return parseRecord(prefs.getString(key, ""));
}

std::vector<KeptGame> watchable(const plat::PrefStore& prefs, const Board& b) {
  std::vector<KeptGame> out;
  auto add = [&](const std::string& key, bool best) {
    RecordParse r = readKept(prefs, key);
    if (!r.record) {
      plat::Log::error("Kept game " + key + " cannot be read (" + r.error + "); left out");
      return;
    }
    // Braced initialisers run from left to right, so score and started are read before the record
    // is moved from. The record has to stay last.
    KeptGame g{key, best, r.record->score, r.record->started, std::move(*r.record)};
    out.push_back(std::move(g));
  };
  std::string bestText;
  if (prefs.hasKey(bestKey(b))) {
    add(bestKey(b), true);
    bestText = prefs.getString(bestKey(b), "");
  }
  const int count = storedCount(prefs, b);
  // Runs from the newest game back: with count 258, i = 1 gives slot 57. The smallest of the three
  // bounds keeps the loop from asking for games not yet played or visiting a slot twice.
  for (int i = 1; i <= std::min({count, kKept, kWatchable}); ++i) {
    const std::string key = gameKey(b, (count - i) % kKept);
    if (!prefs.hasKey(key)) continue;
    // The best game is recognised by its text, since addFinishedGame writes the same text under
    // both keys. A skipped entry still uses up one of the kWatchable steps.
    if (!bestText.empty() && prefs.getString(key, "") == bestText) continue;
    add(key, false);
  }
  return out;
}

}  // namespace varnel::history
