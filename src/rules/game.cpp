/*
 * Keeps a game's state and its record in step, and rebuilds a game by playing a record's moves
 * again. The setup comes from mode and board, the first state from the record's start position or
 * else from its seed, and each later state from play. The record leads to the state only while
 * changes go through playMove, or recordFromHere follows a change made outside it.
 */
#include "rules/game.h"

namespace varnel {

namespace {

Record headerRecord(GameMode mode, BoardKind board, std::uint64_t seed, const RecordHeader& h) {
  Record r;
  r.app = h.app;
  r.mode = mode;
  r.board = board;
  r.seed = seed;
  r.daily = h.daily;
  r.started = h.started;
  return r;
}

GameState startOf(const Record& record, const GameSetup& setup) {
  return record.start ? *record.start : newGame(setup, record.seed);
}

}  // namespace

Game newRecordedGame(GameMode mode, BoardKind board, std::uint64_t seed, const RecordHeader& header) {
  Game g;
  g.setup = setupFor(mode, board);
  g.state = newGame(g.setup, seed);
  g.record = headerRecord(mode, board, seed, header);
  return g;
}

Game recordedFrom(const GameSetup& setup, const GameState& position, std::uint64_t seed, const RecordHeader& header) {
  Game g;
  g.setup = setup;
  g.state = position;
  g.record = headerRecord(setup.mode, setup.board, seed, header);
  g.record.start = position;
  g.record.score = position.score;
  g.record.over = position.over;
  return g;
}

void recordFromHere(Game& g) {
  const RecordHeader header{g.record.app, g.record.started, g.record.daily};
  // The record is replaced whole: earlier moves are dropped, and only app, started and daily are
  // carried over.
  g.record = recordedFrom(g.setup, g.state, g.state.rng.state(), header).record;
}

StepResult playMove(Game& g, const Move& move) {
  StepResult r = play(g.setup, g.state, move);
  if (!r.events.accepted) return r;
  // Copied, not moved, because r goes back to the caller with its state intact.
  g.state = r.state;
  g.record.moves.push_back(move);
  g.record.idleMs = 0;
  g.record.score = g.state.score;
  g.record.over = g.state.over;
  return r;
}

GameRead gameFromRecord(const Record& record) {
  GameRead out;
  if (!playableOn(record.mode, record.board)) {
    out.error = modeName(record.mode) + " is not played on board " + boardLabel(record.board);
    return out;
  }
  Game g;
  g.setup = setupFor(record.mode, record.board);
  g.state = startOf(record, g.setup);
  for (std::size_t i = 0; i < record.moves.size(); ++i) {
    StepResult r = play(g.setup, g.state, record.moves[i]);
    if (!r.events.accepted) {
      // The reason is worked out from the state before the move. Numbers count from 1, so index 11
      // reads as move 12.
      out.error = "move " + std::to_string(i + 1) + ": " + refusal(g.setup, g.state, record.moves[i]);
      return out;
    }
    g.state = std::move(r.state);
  }
  g.record = record;
  out.game = std::move(g);
  return out;
}

Replay::Replay(const Record& record) : record_(record) {
  if (!playableOn(record.mode, record.board)) {
    // A set error makes done() true at once, so step() never plays on the default setup.
    error_ = modeName(record.mode) + " is not played on board " + boardLabel(record.board);
    return;
  }
  setup_ = setupFor(record.mode, record.board);
  state_ = startOf(record, setup_);
}

std::optional<MoveEvents> Replay::step() {
  if (done()) return std::nullopt;
  const Move& m = record_.moves[next_];
  StepResult r = play(setup_, state_, m);
  // next_ stays on the refused move and the error ends the replay, so further calls return
  // nothing.
  if (!r.events.accepted) {
    error_ = "move " + std::to_string(next_ + 1) + ": " + refusal(setup_, state_, m);
    return std::nullopt;
  }
  state_ = std::move(r.state);
  ++next_;
  return std::move(r.events);
}

}  // namespace varnel
