/*
 * Plays seeded games and writes them down as JSON records. Each random choice comes from a
 * generator seeded by the caller's numbers, so equal input gives an equal record. restamped and
 * tamperedScore derive variants from such JSON, and startedAt makes start times for it.
 */
#include "records.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "rules/board_kind.h"
#include "rules/game.h"
#include "rules/record.h"
#include "support/seeded_play.h"

namespace varnel::server::test {

MadeRecord makeRecord(const GamePlan& game) {
  // An unknown mode name plays as classic, and a board number other than 10 or 8 as the hexagonal
  // board.
  const GameMode mode = modeFromName(game.mode).value_or(GameMode::classic);
  const BoardKind board = game.board == 10  ? BoardKind::square10
                          : game.board == 8 ? BoardKind::square8
                                            : BoardKind::hex;
  // The variant changes the player's choices but not the game's own seed; variant 0 seeds the
  // choices just as seededPlay does.
  std::mt19937_64 pick(game.seed * 7919 + 17 + std::uint64_t(game.variant) * 1000003);
  Game played = newRecordedGame(mode, board, game.seed, {"test", game.started, game.daily});
  // Even a game played "to the end" is bounded, at 5000 moves.
  const int limit = game.maxMoves >= 0 ? game.maxMoves : 5000;
  for (int i = 0; i < limit; ++i) {
    const std::optional<Move> m = testing_support::pickMove(played, pick);
    if (!m) break;
    playMove(played, *m);
  }
  MadeRecord out;
  out.json = encodeRecord(played.record);
  out.score = played.record.score;
  out.over = played.record.over;
  out.moves = int(played.record.moves.size());
  out.leaderboard = leaderboardName(mode, board);
  return out;
}

std::string fromStoredPosition(std::uint64_t seed) {
  std::mt19937_64 pick(seed);
  Game played = newRecordedGame(GameMode::classic, BoardKind::square8, seed, {"test", "2026-01-01T10:00:00Z", {}});
  for (int i = 0; i < 5; ++i)
    if (const auto m = testing_support::pickMove(played, pick)) playMove(played, *m);
  // A second game begins from the position and generator state reached so far; only its record is
  // returned.
  Game g = recordedFrom(played.setup, played.state, played.state.rng.state(), {"test", "2026-01-01T10:05:00Z", {}});
  for (int i = 0; i < 3; ++i)
    if (const auto m = testing_support::pickMove(g, pick)) playMove(g, *m);
  return encodeRecord(g.record);
}

std::string restamped(const std::string& json, const std::string& started) {
  RecordParse parsed = parseRecord(json);
  if (!parsed.record) return json;
  parsed.record->started = started;
  return encodeRecord(*parsed.record);
}

std::string tamperedScore(const std::string& json) {
  nlohmann::json j = nlohmann::json::parse(json);
  // Changes the score alone and leaves the moves as they were, so the two no longer agree.
  j["score"] = j["score"].get<int>() + 1;
  return j.dump();
}

std::string startedAt(std::int64_t seconds) {
  // 1767225600 is 2026-01-01T00:00:00Z, day 20454 of the Unix epoch. For 2682061 seconds d starts
  // at 31, January takes 31 and leaves d = 0 with m = 1, and the text is 2026-02-01T01:01:01Z.
  const std::int64_t t = 1767225600 + seconds;
  const std::int64_t day = t / 86400, s = t % 86400;
  // Days from 2026-01-01 within the year are enough for tests and the benchmark.
  static const int month[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int d = int(day - 20454), m = 0;
  while (m < 11 && d >= month[m]) d -= month[m++];
  char text[96];
  std::snprintf(text, sizeof text, "2026-%02d-%02dT%02d:%02d:%02dZ", m + 1, d + 1, int(s / 3600), int(s / 60 % 60),
                int(s % 60));
  return text;
}

}  // namespace varnel::server::test
