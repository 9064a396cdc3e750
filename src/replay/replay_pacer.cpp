/*
 * Turns passing time into replay moves. Real time, multiplied by the speed, builds up in
 * sinceMoveMs_, and each move uses up its own wait from it. Both stepping and playing go through
 * next(), which advances the replay.
 */
#include "replay/replay_pacer.h"

#include <algorithm>

namespace varnel {

ReplayPacer::ReplayPacer(const Record& record) : replay_(record), record_(record) {}

void ReplayPacer::play() { playing_ = !atEnd(); }

void ReplayPacer::setSpeed(int speed) {
  if (std::find(std::begin(kSpeeds), std::end(kSpeeds), speed) != std::end(kSpeeds)) speed_ = speed;
}

double ReplayPacer::waitMs() const {
  if (atEnd()) return 0;
  // A think of 9000 ms waits 2500; one of 800 ms waits 800.
  return double(std::min(record_.moves[at()].ms, kLongestWaitMs));
}

std::optional<ReplayStep> ReplayPacer::next() {
  if (atEnd()) return std::nullopt;
  // Read before the step, which moves at() on.
  const Move move = record_.moves[at()];
  std::optional<MoveEvents> ev = replay_.step();
  if (!ev) return std::nullopt;
  return ReplayStep{move, StepResult{replay_.state(), std::move(*ev)}};
}

std::optional<ReplayStep> ReplayPacer::step() {
  playing_ = false;
  std::optional<ReplayStep> s = next();
  if (s) sinceMoveMs_ = 0;
  return s;
}

std::vector<ReplayStep> ReplayPacer::advance(double seconds) {
  std::vector<ReplayStep> due;
  if (!playing_ || seconds <= 0) return due;
  sinceMoveMs_ += seconds * 1000.0 * double(speed_);
  // A move of no time after the one before (the full bar's collapse) comes
  // in the same frame.
  while (!atEnd() && sinceMoveMs_ >= waitMs()) {
    // Subtracted before next() changes what waitMs() refers to. The rest carries over: with 1100
    // ms gathered and waits of 400 and 500, both moves come and 200 ms remain.
    sinceMoveMs_ -= waitMs();
    std::optional<ReplayStep> s = next();
    if (!s) break;
    due.push_back(std::move(*s));
  }
  if (atEnd()) playing_ = false;
  return due;
}

}  // namespace varnel
