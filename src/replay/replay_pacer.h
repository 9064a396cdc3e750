#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "rules/game.h"
#include "rules/record.h"

namespace varnel {

// When a replay's moves come: playing, each move after the game time the
// player took before it (at 1x, 2x or 4x; a long think shortened to
// kLongestWaitMs, by when the time bar has drained whatever it held), or
// paused, one step at a time. The time is passed in; nothing here shows
// anything.
// One move of the replay as it came: the move, and the state and events its
// step gave.
struct ReplayStep {
  Move move;
  StepResult step;
};

class ReplayPacer {
 public:
  static constexpr int kLongestWaitMs = 2500;
  static constexpr int kSpeeds[] = {1, 2, 4};

  explicit ReplayPacer(const Record& record);

  const Replay& replay() const { return replay_; }
  std::size_t at() const { return replay_.at(); }
  std::size_t size() const { return replay_.size(); }
  // Every move has been played, or one was refused.
  bool atEnd() const { return replay_.done(); }
  // Why the replay stopped short ("move 12: piece 2 does not fit at 3,4"),
  // or empty.
  const std::string& error() const { return replay_.error(); }

  bool playing() const { return playing_; }
  // At the end there is nothing to play: it stays paused.
  void play();
  void pause() { playing_ = false; }
  void togglePlay() { playing_ ? pause() : play(); }
  int speed() const { return speed_; }
  // 1, 2 or 4; anything else is ignored.
  void setSpeed(int speed);

  // The next move at once; the replay pauses (a step is looked at).
  std::optional<ReplayStep> step();
  // `seconds` of real time pass: while playing, the moves that came due,
  // in order (none while paused).
  std::vector<ReplayStep> advance(double seconds);
  // Game time since the last move as shown, in ms (the time bar drains by it).
  double sinceMoveMs() const { return sinceMoveMs_; }

 private:
  // Game time the next move waits for after the one before.
  double waitMs() const;
  std::optional<ReplayStep> next();
  Replay replay_;
  Record record_;
  bool playing_ = false;
  int speed_ = 1;
  double sinceMoveMs_ = 0;
};

}  // namespace varnel
