#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "server/record_check.h"

namespace varnel::server::test {

// A game for a test: played from its seed to the end (or for maxMoves
// moves) and written down as a record.
struct GameSpec {
  std::string mode = "classic";
  int board = 8;  // 8, 10; 0 for the hexagonal board
  std::uint64_t seed = 1;
  std::optional<std::string> daily;
  int maxMoves = -1;  // -1: to the end
  int variant = 0;    // another way to play the same game
};

struct MadeRecord {
  std::string json;
  int score = 0;
  bool over = false;
  std::string leaderboard;
};

MadeRecord makeRecord(const GameSpec& spec);
// The same record claiming one point more than it scored.
std::string tamperedScore(const std::string& json);

// The check the tests' servers use.
CheckedRecord checkForTests(std::string_view body);

}  // namespace varnel::server::test
