#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace varnel::server {

// What the server needs to know of a submitted record once it has been read
// and replayed.
struct CheckedRecord {
  enum class Outcome {
    valid,      // replays to the claimed score
    malformed,  // not a record: not JSON, wrong fields or types (400)
    invalid,    // a record that does not replay, or not to its claimed score (422)
  };
  Outcome outcome = Outcome::malformed;
  std::string error;        // why, when not valid
  std::string leaderboard;  // "classic_8", "hexa_hex", ...
  int score = 0;
  int moves = 0;
  bool over = false;
  std::optional<std::string> daily;  // the record's daily date, YYYY-MM-DD
  std::string mode;                  // "classic", ...
  int board = 0;                     // 8, 10; 0 for the hexagonal board
  std::uint64_t seed = 0;
  // The record written the one canonical way: what is stored, served back
  // and hashed to find the same record sent twice.
  std::string canonical;
};

// Reads and replays a record body. Passed into the API, so tests can stand
// in for the rule core.
using RecordCheck = std::function<CheckedRecord(std::string_view body)>;

// The rule core's record reader and verifier.
CheckedRecord checkRecord(std::string_view body);

}  // namespace varnel::server
