#pragma once
#include <cmath>

namespace varnel {

// The game's own clock: the time a game has been played, which stops while
// it is paused (the pause panel, a window over the board, the app in the
// background, the game's end). Moves carry its time (Move::ms) and the time
// mode's bar drains with it; the frame loop advances it.
class GameClock {
 public:
  // One frame of `seconds`; counted only while the game runs.
  void advance(double seconds, bool running) {
    if (running && std::isfinite(seconds) && seconds > 0) seconds_ += seconds;
  }
  double seconds() const { return seconds_; }
  // Whole milliseconds since `from` (a time of this clock), never negative.
  long long msSince(double from) const {
    const double ms = (seconds_ - from) * 1000.0;
    return ms > 0 ? static_cast<long long>(std::llround(ms)) : 0;
  }

 private:
  double seconds_ = 0;
};

}  // namespace varnel
