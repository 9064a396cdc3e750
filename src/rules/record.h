#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/board_kind.h"
#include "rules/game_mode.h"
#include "rules/game_state.h"
#include "rules/move.h"

namespace varnel {

// A game written down: how it was set up and every move played, in the
// JSON of docs/records.md. Replaying the moves from a new game of (mode,
// board, seed) gives the game again, move by move, and its score.

inline constexpr int kRecordVersion = 1;
inline constexpr std::size_t kMaxRecordBytes = 4 * 1024 * 1024;
inline constexpr std::size_t kMaxRecordMoves = 100000;

using RecordMove = Move;

struct Record {
  int version = kRecordVersion;
  std::string app;  // the game's version that wrote it
  GameMode mode = GameMode::classic;
  BoardKind board = BoardKind::square8;
  std::uint64_t seed = 0;
  std::optional<std::string> daily;  // YYYY-MM-DD, the daily game's date
  std::string started;               // UTC, ISO 8601: 2025-03-01T12:00:00Z
  // A game stored by an earlier version, which kept no moves, goes on from
  // the position it was stored in: that position (its undo point in it)
  // and, as `seed`, the generator's state then. Such a record replays, but
  // it does not start from a new game, so it is never verified.
  std::optional<GameState> start;
  std::vector<RecordMove> moves;
  // Game time since the last move when the record was written (a game left
  // and resumed goes on with that time passed).
  int idleMs = 0;
  int score = 0;  // the score the player reached
  bool over = false;
};

struct RecordParse {
  std::optional<Record> record;
  std::string error;  // empty when record holds one
};

// Refuses, each with a clear error: text over kMaxRecordBytes, text that is
// not JSON, another version, a missing field, a field of the wrong type or
// out of range (negative cells, cells off the board, a slot past 2), a move
// of no known kind, more than kMaxRecordMoves moves. Fields it does not know
// are skipped. Moves are numbered from 1 in errors.
RecordParse parseRecord(std::string_view json);

// The canonical JSON: fixed key order, no blanks, one line, so the same game
// always encodes to the same text (and parseRecord reads it back as it was).
std::string encodeRecord(const Record& record);

struct Verdict {
  bool valid = false;
  std::string error;  // "move 12: piece 2 does not fit at 3,4"
  GameMode mode = GameMode::classic;
  BoardKind board = BoardKind::square8;
  int score = 0;  // what the moves score (as far as they replayed)
  int moves = 0;
  bool over = false;
};

// Replays the moves from a new game of (mode, board, seed): every move must
// be allowed, and the claimed score and end must be the replay's.
Verdict verifyRecord(const Record& record);

// The leaderboard of a mode and board: "classic_8", "classic_10",
// "hexa_hex", "boom_8", "time_10", ...
std::string leaderboardName(GameMode mode, BoardKind board);

}  // namespace varnel
