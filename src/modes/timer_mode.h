#pragma once
#include "engine/component.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/sequence.h"
#include "persistence/mode_state.h"

namespace plat {
class Image;
class Node;
}  // namespace plat

namespace varnel {

// The time mode's power bar. Each arrived trail adds fillDestroyBlock;
// waitTimeDownFill after the last gain the bar drains by fillDownRatio per
// physics step (the game screen tunes all three). Disabled until the first
// gain, so a fresh bar does not drain.
class TimerMode : public plat::Component, public TimeFillHolder {
 public:
  plat::Ref<plat::Image> timeFillImage;  // the bar; its fill amount is the value
  plat::Ref<plat::Node> effect;          // highlight while the bar is at 0.7 or more
  plat::Ref<plat::Node> eff_boom;        // burst when the bar is read full
  float waitTimeDownFill = 0.5f;
  float fillDownRatio = 0.01f;
  float fillDestroyBlock = 0.1f;
  plat::Color colorGetFill{0, 0, 1, 1};
  plat::Color colorDownFill{1, 0.92156863f, 0.015686275f, 1};
  float elapsedTime = 0;
  bool downTimeFill = false;

  void SetFillAmount(float fillAmount);
  // The value; a full bar shows its burst for 2 s first.
  float GetFillAmount();
  // Adds `block` gains, restarts the idle wait and wakes the bar; they are
  // sparks that were coming, if any were.
  void SetTime(int block);
  void Reset();
  // A move's cleared lines send `n` sparks that land a moment later: the
  // stored fill counts them from the move on, so a game left (or killed)
  // before they land keeps them.
  void sparksComing(int n);
  // The sparks coming belong to a game that was left or a move undone.
  void forgetSparks() { sparksComing_ = 0; }

  // The value without effects.
  float fill() const;

  // What is stored: the bar with the sparks still on their way.
  float timeFill() const override;
  void restoreTimeFill(float fill) override;

 protected:
  void start() override;
  void fixedUpdate() override;

 private:
  plat::Sequence HideBoom();
  bool woken_ = false;
  int sparksComing_ = 0;
};

}  // namespace varnel
