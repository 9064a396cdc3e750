#pragma once
#include "engine/component.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/sequence.h"

namespace plat {
class Image;
class Node;
}  // namespace plat

namespace varnel {

// The time mode's power bar on screen. It only shows the bar the rules keep
// (rules/time_bar.h): the gameplay controller hands it the bar every frame,
// a function of the last move and the game time since.
class TimerMode : public plat::Component {
 public:
  plat::Ref<plat::Image> timeFillImage;  // the bar; its fill amount is the value
  plat::Ref<plat::Node> effect;          // highlight while the bar is at 0.7 or more
  plat::Ref<plat::Node> eff_boom;        // burst when the bar is full
  plat::Color colorGetFill{0, 0, 1, 1};
  plat::Color colorDownFill{1, 0.92156863f, 0.015686275f, 1};
  // The bar drains now (its wait after the last gain is over).
  bool downTimeFill = false;

  // Shows the bar: `units` thousandths full, draining or not. A bar that
  // becomes full shows its burst for 2 s.
  void show(int units, bool draining);
  // The fill shown, 0 to 1.
  float fill() const;

 private:
  plat::Sequence HideBoom();
  int shownUnits_ = -1;
};

}  // namespace varnel
