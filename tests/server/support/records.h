#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace varnel::server::test {

// A game for a test: played from its seed by the rule core's steps, as a
// player might (support/seeded_play.h), to the end or for maxMoves moves,
// and written down as its record.
struct GamePlan {
  std::string mode = "classic";
  int board = 8;  // 8, 10; 0 for the hexagonal board
  std::uint64_t seed = 1;
  std::optional<std::string> daily;
  int maxMoves = -1;  // -1: to the end
  int variant = 0;    // another way to play the same game
  std::string started = "2026-01-01T11:00:00Z";
};

struct MadeRecord {
  std::string json;  // canonical
  int score = 0;
  bool over = false;
  int moves = 0;
  std::string leaderboard;
};

MadeRecord makeRecord(const GamePlan& game);
// The same game said to have begun at another time: another record of the
// same moves, which verifies the same way.
std::string restamped(const std::string& json, const std::string& started);
// A record of a game that goes on from a stored position (as one kept by
// an earlier version of the game), a few moves played from there.
std::string fromStoredPosition(std::uint64_t seed);
// The same record claiming one point more than it scored.
std::string tamperedScore(const std::string& json);
// A UTC time `seconds` after 2026-01-01T00:00:00Z.
std::string startedAt(std::int64_t seconds);

}  // namespace varnel::server::test
