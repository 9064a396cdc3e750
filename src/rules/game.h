#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "rules/game_setup.h"
#include "rules/game_state.h"
#include "rules/move.h"
#include "rules/record.h"

namespace varnel {

// A game as one value: what it is played by, where it stands and how it
// got there. The record's moves lead from a new game of (mode, board,
// seed), or from its start position, to the state.
struct Game {
  GameSetup setup;
  GameState state;
  Record record;
};

// What a record says of a game besides its moves.
struct RecordHeader {
  std::string app;                               // the game's version
  std::string started = "1970-01-01T00:00:00Z";  // UTC, 2025-03-01T12:00:00Z; the epoch when unknown
  std::optional<std::string> daily;              // YYYY-MM-DD
};

Game newRecordedGame(GameMode mode, BoardKind board, std::uint64_t seed, const RecordHeader& header);
// A game that goes on from a position no record leads to (a game stored by
// an earlier version): the position becomes the record's start.
Game recordedFrom(const GameSetup& setup, const GameState& position, std::uint64_t seed, const RecordHeader& header);

// The position was changed outside the moves (the guided game's patterns, a
// test's setup): the record goes on from it, its moves starting there, as
// a game stored by an earlier version does.
void recordFromHere(Game& game);

// Plays the move; an accepted one is appended to the record, whose score
// and end follow the state.
StepResult playMove(Game& game, const Move& move);

// The game a record holds, replayed move by move; an error ("move 12: ...")
// when a move is refused.
struct GameRead {
  std::optional<Game> game;
  std::string error;
};
GameRead gameFromRecord(const Record& record);

// A record played back one move at a time, each step giving what the move
// did for showing it.
class Replay {
 public:
  explicit Replay(const Record& record);
  const GameSetup& setup() const { return setup_; }
  const GameState& state() const { return state_; }
  std::size_t at() const { return next_; }  // moves played so far
  std::size_t size() const { return record_.moves.size(); }
  bool done() const { return next_ >= size() || !error_.empty(); }
  // The next move's events; nothing at the end or when the move is refused
  // (error() then says why).
  std::optional<MoveEvents> step();
  const std::string& error() const { return error_; }

 private:
  Record record_;
  GameSetup setup_;
  GameState state_;
  std::size_t next_ = 0;
  std::string error_;
};

}  // namespace varnel
